// Copies one distribution file in 65,535-byte blocks, one mark per block;
// the two flags let KORVAL.1 and KORVAL.2 share one open destination.
#include "install/copying.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "install/bulk_moves.h"
#include "install/file_services.h"
#include "install/keyboard.h"
#include "install/messages.h"

namespace install {

namespace {

// dir, a backslash, then the name with its trailing blanks. source_dir (80)
// and dest_dir (44) leave room for any 10-character name, so the bound only
// guards the buffer.
void build_path(Context& ctx, Ref buffer, Ref dir, Ref name) {
    std::span<std::uint8_t> out = ctx.data.from(buffer).first(PATH_SIZE);
    std::size_t at = 0;
    auto append = [&](Ref text) {
        for (Ref from = text; ctx.data.byte(from) != 0 && at + 1 < out.size(); ++from) {
            out[at++] = ctx.data.byte(from);
        }
    };
    append(dir);
    if (at + 1 < out.size()) out[at++] = '\\';
    append(name);
    out[at] = 0;
}

}  // namespace

void copy_file(Context& ctx, Ref source_name, Ref dest_name, DestUse use) {
    const Layout& l = ctx.layout;

    build_path(ctx, l.source_path, l.source_dir, source_name);
    // Only while no destination is open: its handle's name points here.
    if (use.create_dest) build_path(ctx, l.dest_path, ctx.data.word(l.dest_dir), dest_name);
    print_message(ctx, l.msg_copying);

    // The source first, so that a missing disk leaves the destination alone.
    const std::uint16_t source = open_file(ctx, l.source_path);
    if (use.create_dest) ctx.data.set_word(l.dest_handle, create_file(ctx, l.dest_path));
    const std::uint16_t dest = ctx.data.word(l.dest_handle);

    if (!copy_in_bulk(ctx, source, dest)) {
        const Buffer block = ctx.buffers.copy_buffer().first(COPY_BLOCK_SIZE);
        for (;;) {
            const std::uint16_t count = read_file(ctx, source, block);
            // Also for the empty last block: at the end of what was written,
            // a write of 0 bytes sets the length the file already has.
            write_file(ctx, dest, block.first(count));
            if (count == 0) break;
            print_message(ctx, l.progress_mark);
        }
    }

    close_file(ctx, source);
    if (use.close_dest) close_file(ctx, dest);
    print_message(ctx, l.line_end);
}

void ask_for_disk_2(Context& ctx) {
    print_message(ctx, ctx.layout.disk2_prompt);
    while (read_key_upper(ctx) != KEY_ENTER) {
    }
    print_message(ctx, ctx.layout.disk2_blank);
}

}  // namespace install
