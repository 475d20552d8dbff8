#include "install/source_dir.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/ascii_case.h"
#include "install/fatal_exit.h"

namespace install {

namespace {

constexpr std::uint8_t BACKSLASH = '\\';
constexpr std::uint8_t BLANK = ' ';

// The program's path behind the environment strings, the empty string and
// the count word; empty when the block ends before it.
std::span<const std::uint8_t> program_path(std::span<const std::uint8_t> env) {
    std::size_t at = 0;
    while (at < env.size() && env[at] != 0) {
        while (at < env.size() && env[at] != 0) ++at;
        ++at;  // past the string's zero
    }
    at += 1 + 2;  // the empty string, then the count
    if (at >= env.size()) return {};
    std::size_t end = at;
    while (end < env.size() && env[end] != 0) ++end;
    return env.subspan(at, end - at);
}

bool is_letter(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

void find_source_dir(Context& ctx) {
    const std::span<const std::uint8_t> path = program_path(ctx.machine.environment_block());
    std::size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != BACKSLASH) --cut;
    // The directory is what stands before the last backslash. Without one
    // there is no telling where the program lies, and a directory too long
    // for source_dir cannot be kept whole: both are refused rather than
    // guessed at.
    if (cut == 0 || cut - 1 > SOURCE_DIR_CHARS) fatal_exit(ctx, ctx.layout.msg_bad_source_dir);
    const std::size_t length = cut - 1;

    const Ref dir = ctx.layout.source_dir;
    for (std::size_t i = 0; i <= SOURCE_DIR_CHARS; ++i) {
        ctx.data.set_byte(static_cast<Ref>(dir + i), i < length ? path[i] : std::uint8_t{0});
    }
    normalise_text(ctx, dir);
    // Every later path is built on a drive letter and colon.
    if (!is_letter(ctx.data.byte(dir)) || ctx.data.byte(static_cast<Ref>(dir + 1)) != ':')
        fatal_exit(ctx, ctx.layout.msg_bad_source_dir);
}

void normalise_text(Context& ctx, Ref text) {
    DataArea& data = ctx.data;
    Ref read = text;
    Ref write = text;
    auto is_space = [](std::uint8_t c) { return c >= 1 && c <= BLANK; };

    while (is_space(data.byte(read))) ++read;
    for (;;) {
        const std::uint8_t c = data.byte(read);
        if (c == 0) break;
        if (is_space(c)) {
            data.set_byte(write++, BLANK);
            while (is_space(data.byte(read))) ++read;
            continue;
        }
        data.set_byte(write++, dos::ascii_upper(c));
        ++read;
    }
    if (write != text && data.byte(static_cast<Ref>(write - 1)) == BLANK) --write;
    // Clear everything up to and including the old terminator.
    for (;;) {
        data.set_byte(write, 0);
        if (write == read) break;
        ++write;
    }
}

}  // namespace install
