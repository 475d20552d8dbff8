#include "unpack/fast_body.h"

#include <array>

namespace unpack {

namespace {

// Raw bytes expanded per batch: enough to spread the walk's set-up, few
// enough that the batch stays in the first-level cache.
constexpr std::size_t BATCH = 128;

// Inside a literal run, expansions that fit in it go straight to the
// window, while a whole slot of room is left.
std::size_t copy_literals(const FlatExpansions& flat, const std::uint8_t* raw, std::size_t count,
                          RunLayer& run, OutputWindow& out) {
    std::uint16_t left = run.literal_left();
    if (left == 0) return 0;
    const std::span<std::uint8_t> room = out.room().host_bytes();
    std::uint8_t* to = room.data();
    std::uint8_t* const end = to + room.size();
    std::size_t i = 0;
    while (i < count && end - to >= static_cast<std::ptrdiff_t>(FlatExpansions::SLOT)) {
        const std::uint8_t x = raw[i];
        const std::uint8_t length = flat.body_length(x);
        if (length == 0 || length > left) break;
        FlatExpansions::copy_slot(to, flat.bytes(x), length);
        to += length;
        left = static_cast<std::uint16_t>(left - length);
        ++i;
    }
    out.advance(static_cast<std::size_t>(to - room.data()));
    run.set_literal_left(left);
    return i;
}

struct Batch {
    // Room for every slot copy, and every move of the walk, to overrun by
    // a slot.
    std::array<std::uint8_t, (BATCH + 1) * FlatExpansions::SLOT> bytes;
    std::size_t size = 0;
    std::size_t raw = 0;  // raw bytes it took
};

// Pass one: the expansions of up to BATCH items (a raw byte, or an escape
// and the byte it guards) one after the other.
void expand_batch(const FlatExpansions& flat, std::uint8_t escape, const std::uint8_t* raw, std::size_t count,
                  Batch& batch) {
    const std::size_t limit = count < BATCH ? count : BATCH;
    std::size_t i = 0;
    std::size_t e = 0;
    while (i < limit) {
        const std::uint8_t x = raw[i];
        const std::uint8_t length = flat.body_length(x);
        if (length != 0) {
            FlatExpansions::copy_slot(batch.bytes.data() + e, flat.bytes(x), length);
            e += length;
            ++i;
        } else if (x == escape && i + 1 < count) {
            batch.bytes[e++] = raw[i + 1];
            i += 2;
        } else {
            break;
        }
    }
    batch.raw = i;
    batch.size = e;
}

// The raw bytes up to and including the item whose expansion holds the
// batch's byte at `at`, found again by walking the items.
std::size_t raw_end_of_item(const FlatExpansions& flat, const std::uint8_t* raw, std::size_t at,
                            std::size_t& item_end) {
    std::size_t i = 0;
    std::size_t e = 0;
    while (e <= at) {
        const std::uint8_t length = flat.body_length(raw[i]);
        if (length != 0) {
            e += length;
            ++i;
        } else {  // an escape and the byte it guards
            ++e;
            i += 2;
        }
    }
    item_end = e;
    return i;
}

// Pass two where the run layer stands between commands: short literal
// runs and short repeats held whole in the batch go out with moves of
// fixed size. Stops at any other command, at one the batch does not hold
// whole, or when the window has less than a slot of room left.
std::size_t walk_short_commands(const std::uint8_t* bytes, std::size_t size, OutputWindow& out) {
    constexpr std::size_t MOVE = FlatExpansions::SLOT;
    const std::span<std::uint8_t> room = out.room().host_bytes();
    std::uint8_t* to = room.data();
    std::uint8_t* const end = to + room.size();
    std::size_t at = 0;
    while (at < size && end - to >= static_cast<std::ptrdiff_t>(MOVE)) {
        const std::uint8_t y = bytes[at];
        if (y >= 0x01 && y <= 0x3F) {
            if (at + 1 + y > size) break;
            __builtin_memcpy(to, bytes + at + 1, MOVE);
            to += y;
            at += 1 + std::size_t{y};
        } else if (y >= 0x81 && y <= 0xBF) {
            if (at + 2 > size) break;
            __builtin_memset(to, bytes[at + 1], MOVE);
            to += y - 0x80;
            at += 2;
        } else {
            break;
        }
    }
    out.advance(static_cast<std::size_t>(to - room.data()));
    return at;
}

// How much of the batch the run layer takes in one go, so that the short
// commands after a long one go the fast way again.
std::size_t plain_step(const RunLayer& run, std::size_t rest) {
    std::size_t step = 1;
    if (run.state() == RunState::COMMAND) step = 3;
    if (run.state() == RunState::LITERAL) step = run.literal_left();
    return step < rest ? step : rest;
}

}  // namespace

FastBodyResult decode_body_fast(const FlatExpansions& flat, std::uint8_t escape,
                                std::span<const std::uint8_t> raw, RunLayer& run, OutputWindow& out) {
    const std::uint8_t* const p = raw.data();
    const std::size_t count = raw.size();
    std::size_t i = 0;
    Batch batch;
    while (i < count) {
        i += copy_literals(flat, p + i, count - i, run, out);
        if (i == count) break;
        expand_batch(flat, escape, p + i, count - i, batch);
        if (batch.raw == 0) break;
        // Pass two: the run layer over the batch.
        std::size_t at = 0;
        while (at < batch.size) {
            if (run.state() == RunState::COMMAND) {
                at += walk_short_commands(batch.bytes.data() + at, batch.size - at, out);
                if (at == batch.size) break;
            }
            RunSignal signal = RunSignal::NONE;
            at += run.take(std::span(batch.bytes.data() + at, plain_step(run, batch.size - at)), out, signal);
            if (signal == RunSignal::NONE) continue;
            // The command's byte is at - 1; the item holding it ends the
            // work. After a block break the rest of its expansion is still
            // decoded with this table; after the end code it is ignored.
            std::size_t item_end = 0;
            const std::size_t raw_end = raw_end_of_item(flat, p + i, at - 1, item_end);
            while (signal == RunSignal::NEW_BLOCK && at < item_end) {
                RunSignal later = RunSignal::NONE;
                at += run.take(std::span(batch.bytes.data() + at, item_end - at), out, later);
                if (later == RunSignal::STOP) signal = RunSignal::STOP;
            }
            return {i + raw_end, signal};
        }
        i += batch.raw;
    }
    return {i, RunSignal::NONE};
}

}  // namespace unpack
