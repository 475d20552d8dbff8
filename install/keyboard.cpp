/*
 * Turns single key presses into a yes/no answer or an edited line, reading them without echo and
 * printing what the screen should show. Both loops take their keys from read_key_upper, so letters
 * are compared and stored in upper case. The edited line and its cursor live in the data area,
 * where the caller finds the text after Enter.
 */
#include "install/keyboard.h"

#include "dos/ascii_case.h"
#include "install/messages.h"

namespace install {

namespace {

constexpr std::uint8_t FIRST_PRINTABLE = 32;

}  // namespace

std::uint8_t read_key_upper(Context& ctx) { return dos::ascii_upper(ctx.machine.read_char_no_echo()); }

bool ask_yes_no(Context& ctx) {
    print_message(ctx, ctx.layout.yes_no_prompt);
    for (;;) {
        const std::uint8_t key = read_key_upper(ctx);
        if (key == KEY_ENTER || key == 'Y') {
            print_message(ctx, ctx.layout.answer_yes);
            return true;
        }
        if (key == 'N') {
            print_message(ctx, ctx.layout.answer_no);
            return false;
        }
    }
}

void edit_line(Context& ctx, Ref line_buffer) {
    DataArea& data = ctx.data;
    const auto cursor_at = static_cast<Ref>(line_buffer + LINE_CURSOR);
    const Ref start = data.word(static_cast<Ref>(line_buffer + LINE_START));
    const Ref limit = data.word(static_cast<Ref>(line_buffer + LINE_LIMIT));
    // The old text is not cleared: Enter pressed at once keeps it, while the first accepted key
    // overwrites its start and cuts off the rest.
    data.set_word(cursor_at, start);
    for (;;) {
        const std::uint8_t key = read_key_upper(ctx);
        const Ref cursor = data.word(cursor_at);
        if (key == KEY_ENTER) {
            print_message(ctx, ctx.layout.line_end);
            return;
        }
        if (key == KEY_BACKSPACE) {
            if (cursor > start) {
                const auto back = static_cast<Ref>(cursor - 1);
                data.set_word(cursor_at, back);
                data.set_byte(back, 0);
                print_message(ctx, ctx.layout.erase_char);
            }
            continue;
        }
        // At limit further keys are dropped, so the closing zero lands at limit at the latest; the
        // buffer needs that one byte after its last character.
        if (key < FIRST_PRINTABLE || cursor >= limit) continue;
        data.set_byte(cursor, key);
        data.set_byte(static_cast<Ref>(cursor + 1), 0);
        data.set_word(cursor_at, static_cast<Ref>(cursor + 1));
        // The zero just stored ends this one-character message.
        print_message(ctx, cursor);
    }
}

}  // namespace install
