#include "unpack/fast_body.h"

namespace unpack {

namespace {

constexpr std::size_t SLOT = FlatExpansions::SLOT;

// Inside a literal run: expansions that fit in it, and escaped bytes, go
// straight to the window while a whole slot of room is left; a pair met
// for the first time is laid out on the way. Returns the raw bytes taken.
std::size_t copy_literals(FlatExpansions& flat, std::uint8_t escape, const std::uint8_t* raw, std::size_t count,
                          RunLayer& run, OutputWindow& out) {
    std::uint32_t left = run.literal_left();
    const std::span<std::uint8_t> room = out.room().host_bytes();
    std::uint8_t* const start = room.data();
    std::uint8_t* to = start;
    std::uint8_t* const end = start + room.size();
    std::size_t i = 0;
    while (left != 0) {
        // Each byte puts out at most a slot: this many need no look at the room.
        const std::size_t room_left = static_cast<std::size_t>(end - to);
        if (room_left < SLOT) break;
        const std::size_t stop = i + room_left / SLOT < count ? i + room_left / SLOT : count;
        while (i < stop) {
            const std::uint8_t x = raw[i];
            const std::uint32_t length = flat.body_length(x);
            // 0 (not laid out, not held, or the escape), or past the run.
            if (length - 1 >= left) [[unlikely]] {
                if (length != 0 || !flat.pending(x)) break;
                flat.lay_out_now(x);
                continue;
            }
            flat.copy_expansion(to, x, length);
            to += length;
            left -= length;
            ++i;
        }
        if (i == count || left == 0) break;
        if (i < stop) {
            // An escaped byte is one literal byte.
            if (raw[i] != escape || i + 1 == count) break;
            *to++ = raw[i + 1];
            --left;
            i += 2;
        }
    }
    out.advance(static_cast<std::size_t>(to - start));
    run.set_literal_left(static_cast<std::uint16_t>(left));
    return i;
}

// Between commands: bytes whose expansion is whole short commands put out
// their output while a whole slot of room is left.
std::size_t copy_outputs(const FlatExpansions& flat, const std::uint8_t* raw, std::size_t count,
                         OutputWindow& out) {
    const std::span<std::uint8_t> room = out.room().host_bytes();
    std::uint8_t* to = room.data();
    std::uint8_t* const end = to + room.size();
    std::size_t i = 0;
    while (i < count && end - to >= static_cast<std::ptrdiff_t>(SLOT)) {
        const std::uint8_t x = raw[i];
        const std::uint8_t length = flat.output_length(x);
        if (length == 0) break;
        FlatExpansions::copy_slot(to, flat.output(x), length);
        to += length;
        ++i;
    }
    out.advance(static_cast<std::size_t>(to - room.data()));
    return i;
}

// The bytes of one item through the run layer. After a block break the
// rest of the item is still decoded with this table; after the end code
// it is ignored.
RunSignal take_item(ConstBuffer bytes, RunLayer& run, OutputWindow& out) {
    RunSignal signal = RunSignal::NONE;
    std::size_t at = run.take(bytes, out, signal);
    while (signal == RunSignal::NEW_BLOCK && at < bytes.size()) {
        RunSignal later = RunSignal::NONE;
        at += run.take(bytes.subspan(at), out, later);
        if (later == RunSignal::STOP) signal = RunSignal::STOP;
    }
    return signal;
}

}  // namespace

FastBodyResult decode_body_fast(FlatExpansions& flat, std::uint8_t escape, std::span<const std::uint8_t> raw,
                                RunLayer& run, OutputWindow& out) {
    const std::uint8_t* const p = raw.data();
    const std::size_t count = raw.size();
    std::size_t i = 0;
    while (i < count) {
        const RunState state = run.state();
        if (state == RunState::LITERAL) {
            i += copy_literals(flat, escape, p + i, count - i, run, out);
            if (run.state() != RunState::LITERAL) continue;
        } else if (state == RunState::COMMAND) {
            i += copy_outputs(flat, p + i, count - i, out);
        }
        if (i == count) break;
        // One item the run layer's way.
        const std::uint8_t x = p[i];
        if (x == escape) {
            if (i + 1 == count) break;  // its byte is in the next chunk
            const RunSignal signal = take_item(std::span(p + i + 1, 1), run, out);
            i += 2;
            if (signal != RunSignal::NONE) return {i, signal};
            continue;
        }
        if (flat.pending(x)) {
            flat.lay_out_now(x);
            continue;
        }
        if (state == RunState::COMMAND && flat.commands_pending(x)) {
            flat.fuse_commands(x);
            if (flat.output_length(x) != 0) continue;
        }
        const std::uint8_t length = flat.body_length(x);
        if (length == 0) break;  // not held: the walk's
        const RunSignal signal = take_item(std::span(flat.bytes(x), length), run, out);
        ++i;
        if (signal != RunSignal::NONE) return {i, signal};
    }
    return {i, RunSignal::NONE};
}

}  // namespace unpack
