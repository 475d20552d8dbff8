#include "install/messages.h"

#include <array>
#include <cstdint>

namespace install {

namespace {

constexpr Ref DECIMAL_DIGITS = 5;
constexpr Ref HEX_DIGITS = 4;
// The shipped messages nest one level (a number counts as one). The bound
// only keeps a message that inserts itself from running away; an insert
// beyond it is left out.
constexpr std::size_t MAX_INSERT_DEPTH = 16;

// Expands one message into output_buffer, writing it out in 80-byte
// pieces and at the end of every insert.
class MessagePrinter {
  public:
    explicit MessagePrinter(Context& ctx) : ctx_(ctx) {}

    void print(Ref message) {
        fill_ = 0;
        expand(message);
        flush();
    }

  private:
    // Walks the text and its inserts with an explicit stack of positions
    // in the outer texts, so the depth is bounded and visible.
    void expand(Ref text) {
        std::array<Ref, MAX_INSERT_DEPTH + 1> resume{};
        std::size_t depth = 0;
        Ref at = text;
        for (;;) {
            const std::uint8_t b = ctx_.data.byte(at++);
            if (b == MSG_END) {
                if (depth == 0) return;
                flush();  // every insert is written out at its end
                at = resume[--depth];
                continue;
            }
            if (b > MSG_WORD_HEX) {
                append(b);
                continue;
            }
            const Ref operand = ctx_.data.word(at);
            at = static_cast<Ref>(at + 2);
            const Ref inserted = insert_for(b, operand);
            if (depth == MAX_INSERT_DEPTH) {
                flush();
                continue;
            }
            resume[depth++] = at;
            at = inserted;
        }
    }

    // The text a code inserts; numbers are formed in number_buffer first.
    Ref insert_for(std::uint8_t code, Ref operand) {
        switch (code) {
            case MSG_BYTE_DEC:
                return decimal(ctx_.data.byte(operand));
            case MSG_WORD_DEC:
                return decimal(ctx_.data.word(operand));
            case MSG_STRING:
                return operand;
            case MSG_STRING_PTR:
                return ctx_.data.word(operand);
            default:
                return hexadecimal(ctx_.data.word(operand));
        }
    }

    Ref decimal(std::uint16_t value) {
        const Ref digits = ctx_.layout.number_buffer;
        for (Ref i = DECIMAL_DIGITS; i > 0; --i) {
            ctx_.data.set_byte(static_cast<Ref>(digits + i - 1), static_cast<std::uint8_t>('0' + value % 10));
            value = static_cast<std::uint16_t>(value / 10);
        }
        ctx_.data.set_byte(static_cast<Ref>(digits + DECIMAL_DIGITS), 0);
        Ref first = digits;
        while (first < digits + DECIMAL_DIGITS - 1 && ctx_.data.byte(first) == '0') ++first;
        return first;
    }

    Ref hexadecimal(std::uint16_t value) {
        constexpr std::array<char, 16> DIGITS = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
        const Ref first = static_cast<Ref>(ctx_.layout.number_buffer + DECIMAL_DIGITS - HEX_DIGITS);
        for (Ref i = 0; i < HEX_DIGITS; ++i) {
            const unsigned shift = 12u - 4u * i;
            ctx_.data.set_byte(static_cast<Ref>(first + i),
                               static_cast<std::uint8_t>(DIGITS[(value >> shift) & 0xFu]));
        }
        ctx_.data.set_byte(static_cast<Ref>(first + HEX_DIGITS), 0);
        return first;
    }

    void append(std::uint8_t b) {
        ctx_.data.set_byte(static_cast<Ref>(ctx_.layout.output_buffer + fill_), b);
        if (++fill_ == OUTPUT_BUFFER_SIZE) flush();
    }

    // Output errors are not looked at: the dialogue goes on regardless.
    void flush() {
        if (fill_ == 0) return;
        static_cast<void>(
            ctx_.machine.write(dos::HANDLE_STDOUT, ctx_.data.from(ctx_.layout.output_buffer).first(fill_)));
        fill_ = 0;
    }

    Context& ctx_;
    std::uint8_t fill_ = 0;
};

}  // namespace

void print_message(Context& ctx, Ref message) { MessagePrinter(ctx).print(message); }

}  // namespace install
