#include "unpack/arena_body.h"

#include <span>

#include "unpack/window_cursor.h"

namespace unpack {

namespace {

// A literal run shorter than this goes an expansion at a time through the
// cursor: the arena's own loop costs more to set up than it saves there.
constexpr std::uint16_t LONG_RUN = 64;

// Inside a short literal run: each expansion that fits in what is left of
// it, and in the window, goes straight there.
std::size_t copy_short_literals(const ArenaExpansions& arena, const BufferReader& in, std::size_t i,
                                std::size_t size, std::uint16_t& left, WindowCursor& to) {
    while (i < size) {
        const std::uint8_t x = in[i];
        const std::size_t length = arena.body_length(x);
        if (length == 0 || length > left || length > to.room()) break;
        to.put(std::span(arena.bytes(x), length));
        left = static_cast<std::uint16_t>(left - length);
        ++i;
    }
    return i;
}

}  // namespace

std::size_t decode_body_arena(ArenaExpansions& arena, ConstBuffer raw, RunLayer& run, OutputWindow& out,
                              RunSignal& signal) {
    const BufferReader in(raw);
    const std::size_t size = raw.size();
    WindowCursor to(out);
    // The literal run's count is kept here while whole expansions fit in it.
    std::uint16_t left = run.literal_left();
    std::size_t i = 0;
    while (i < size) {
        if (left >= LONG_RUN) {
            i = arena.copy_literals(raw, i, left, out, to);
            if (i == size) break;
        }
        if (left != 0) {
            i = copy_short_literals(arena, in, i, size, left, to);
            if (i == size) break;
        }
        const std::uint8_t x = in[i];
        std::size_t length = arena.body_length(x);
        const std::uint8_t* bytes;
        if (length != 0) {
            bytes = arena.bytes(x);
            ++i;
        } else if (x == arena.escape()) {
            if (i + 1 == size) break;
            bytes = arena.own(in[i + 1]);
            length = 1;
            i += 2;
        } else {
            break;
        }
        if (length <= left) {
            to.put(std::span(bytes, length));
            left = static_cast<std::uint16_t>(left - length);
            continue;
        }
        if (left != run.literal_left()) run.set_literal_left(left);
        // After a block break the rest of the expansion is still decoded,
        // with this table; after the end code it is ignored.
        std::span<const std::uint8_t> rest(bytes, length);
        for (;;) {
            RunSignal met = RunSignal::NONE;
            rest = rest.subspan(run.take_from(rest, to, met));
            if (met == RunSignal::STOP) {
                signal = RunSignal::STOP;
                return i;
            }
            if (met == RunSignal::NEW_BLOCK) signal = RunSignal::NEW_BLOCK;
            if (rest.empty()) break;
        }
        if (signal != RunSignal::NONE) return i;
        left = run.literal_left();
    }
    if (left != run.literal_left()) run.set_literal_left(left);
    return i;
}

}  // namespace unpack
