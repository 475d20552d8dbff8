// The destination dialogue: drive letter and free space, then the directory,
// found or made, built in place in front of the typed text.
#include "install/destination.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "dos/ascii_case.h"
#include "dos/drive_number.h"
#include "install/fatal_exit.h"
#include "install/keyboard.h"
#include "install/messages.h"

namespace install {

namespace {

// A directory as DOS resolves it: drive number (0 = A) and the path that 47h
// reports, so that two spellings of one directory compare equal.
struct ResolvedDir {
    std::uint8_t drive;
    std::array<char, 64> path;
};

bool same_text_ignoring_case(const std::array<char, 64>& a, const std::array<char, 64>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (dos::ascii_upper(a[i]) != dos::ascii_upper(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Reads back where DOS stands after a successful change_dir.
ResolvedDir where_now(Context& ctx) {
    ResolvedDir here{ctx.machine.current_disk(), {}};
    if (!ctx.machine.current_dir(dos::CURRENT_DRIVE, here.path).ok()) here.path[0] = 0;
    here.path.back() = 0;
    return here;
}

// Enters `path` and reads it back. A bare drive ("A:") is that drive's root,
// although 3Bh refuses the empty text it leaves.
bool resolve(Context& ctx, Ref path, ResolvedDir& out) {
    if (ctx.data.byte(static_cast<Ref>(path + 2)) == 0) {
        out.drive = dos::drive_index(ctx.data.byte(path));
        out.path.fill(0);
        return true;
    }
    if (!change_dir(ctx, path)) return false;
    out = where_now(ctx);
    return true;
}

// dir, a backslash and name, into a 128-byte path buffer; dest_dir (44) and
// source_dir (80) leave room for it and for a name 5Ah appends.
void join_path(Context& ctx, Ref buffer, Ref dir, std::string_view name) {
    Ref at = buffer;
    for (Ref from = dir; ctx.data.byte(from) != 0; ++from, ++at) ctx.data.set_byte(at, ctx.data.byte(from));
    ctx.data.set_byte(at++, '\\');
    for (const char c : name) ctx.data.set_byte(at++, static_cast<std::uint8_t>(c));
    ctx.data.set_byte(at, 0);
}

// Two drive letters can name one directory (a host folder mapped twice, a
// substituted drive), which no DOS path shows. A file made in the
// destination under a name no file there holds (5Ah), seen in the source
// and gone from there with it, gives it away; a file of the source's own
// that happens to bear the name stays when the probe goes. The path
// buffers are free until the first copy.
bool shares_files_with_source(Context& ctx, Ref dest) {
    const Layout& l = ctx.layout;
    join_path(ctx, l.dest_path, dest, "");
    const std::size_t dir_length = ctx.data.text_length(l.dest_path);
    const std::span<std::uint8_t> buffer = ctx.data.from(l.dest_path).first(PATH_SIZE);
    const dos::Result made =
        ctx.machine.create_unique(std::span<char>(reinterpret_cast<char*>(buffer.data()), buffer.size()), 0);
    if (!made.ok()) return false;  // nothing can be cut where nothing can be made
    static_cast<void>(ctx.machine.close(made.value));

    const std::string_view name(ctx.data.text(static_cast<Ref>(l.dest_path + dir_length)));
    join_path(ctx, l.source_path, l.source_dir, name);
    const char* in_source = ctx.data.text(l.source_path);
    dos::FindData found{};
    bool seen = ctx.machine.find_first(in_source, 0, found).ok();
    // A probe that will not go leaves an empty file behind, nothing worse.
    if (ctx.machine.delete_file(ctx.data.text(l.dest_path)).ok() && seen) {
        seen = !ctx.machine.find_first(in_source, 0, found).ok();
    }
    return seen;
}

// True when the destination, just entered, is the installer's own
// directory: copying there would cut the source files to length 0 while
// they are being read. Leaves the source current.
bool is_source_dir(Context& ctx, Ref dest_path) {
    const ResolvedDir dest = where_now(ctx);
    ResolvedDir source{};
    if (!resolve(ctx, ctx.layout.source_dir, source)) return false;
    if (dest.drive == source.drive && same_text_ignoring_case(dest.path, source.path)) return true;
    return shares_files_with_source(ctx, dest_path);
}

// Puts drive, colon and (when the text lacks one) a backslash in the room
// in front of dir_text, drops one trailing backslash, and records the start
// in dest_dir.
Ref build_dest_dir(Context& ctx) {
    const Layout& l = ctx.layout;
    Ref path = static_cast<Ref>(l.dir_text - 2);
    if (ctx.data.byte(l.dir_text) != '\\') {
        ctx.data.set_byte(static_cast<Ref>(l.dir_text - 1), '\\');
        path = static_cast<Ref>(l.dir_text - 3);
    }
    ctx.data.set_byte(path, ctx.data.byte(l.drive_echo));
    ctx.data.set_byte(static_cast<Ref>(path + 1), ':');
    const std::size_t length = ctx.data.text_length(path);
    const Ref last = static_cast<Ref>(path + length - 1);
    if (ctx.data.byte(last) == '\\') ctx.data.set_byte(last, 0);
    ctx.data.set_word(l.dest_dir, path);
    return path;
}

// Enters the directory, making it first when it is missing (one level).
bool enter_or_make(Context& ctx, Ref path) {
    if (change_dir(ctx, path)) return true;
    if (!ctx.machine.make_dir(ctx.data.text(path)).ok()) return false;
    return change_dir(ctx, path);
}

}  // namespace

void select_drive(Context& ctx) {
    const Layout& l = ctx.layout;
    for (;;) {
        print_message(ctx, l.drive_prompt);
        std::uint8_t letter = read_key_upper(ctx);
        while (letter < 'C' || letter > 'Z') letter = read_key_upper(ctx);
        ctx.data.set_byte(l.drive_echo, letter);
        print_message(ctx, l.drive_echo);

        const dos::FreeSpace space = ctx.machine.free_space(dos::drive_number(letter));
        if (space.sectors_per_cluster == dos::INVALID_DRIVE_MARK) {
            print_message(ctx, l.msg_invalid_drive);
            continue;
        }
        // Unsigned 32-bit throughout: 40,000 free clusters are not negative,
        // and a product past 4 GiB keeps its low 32 bits.
        const std::uint32_t free_bytes = static_cast<std::uint32_t>(space.sectors_per_cluster) *
                                         static_cast<std::uint32_t>(space.free_clusters) *
                                         static_cast<std::uint32_t>(space.bytes_per_sector);
        if (free_bytes >= REQUIRED_FREE_BYTES) return;
        ctx.data.set_byte(l.exit_code, EXIT_NO_SPACE);
        fatal_exit(ctx, l.msg_no_space);
    }
}

void select_directory(Context& ctx) {
    const Layout& l = ctx.layout;
    print_message(ctx, l.dir_question);
    bool typed = !ask_yes_no(ctx);
    for (;;) {
        if (typed) {
            print_message(ctx, l.dir_prompt);
            edit_line(ctx, l.dir_line);
            print_message(ctx, l.line_end);
        }
        typed = true;  // after any failure the user types, never the question again

        const Ref path = build_dest_dir(ctx);
        if (!enter_or_make(ctx, path)) {
            print_message(ctx, l.msg_cant_make_dir);
            continue;
        }
        if (is_source_dir(ctx, path)) {
            print_message(ctx, l.msg_same_dir);
            continue;
        }
        break;
    }
    change_dir(ctx, l.source_dir);
}

bool change_dir(Context& ctx, Ref path) {
    ctx.machine.select_disk(static_cast<std::uint8_t>(ctx.data.byte(path) - 'A'));
    return ctx.machine.change_dir(ctx.data.text(static_cast<Ref>(path + 2))).ok();
}

}  // namespace install
