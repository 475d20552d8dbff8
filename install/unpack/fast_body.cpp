#include "install/unpack/fast_body.h"

#if !KT_DOS_BUILD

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
    std::uint8_t* to = out.cursor();
    std::uint8_t* const end = out.end();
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
    out.advance_to(to);
    run.set_literal_left(left);
    return i;
}

struct Batch {
    // Room for every slot copy, and every move of the walk, to overrun by
    // a slot.
    std::array<std::uint8_t, (BATCH + 1) * FlatExpansions::SLOT> bytes;
    std::array<std::uint16_t, BATCH> expanded_end;  // per item, in bytes
    std::array<std::uint16_t, BATCH> raw_end;       // per item, in raw bytes
    std::size_t items = 0;
    std::size_t size = 0;
};

// Pass one: the expansions of up to BATCH items (a raw byte, or an escape
// and the byte it guards) one after the other.
void expand_batch(const FlatExpansions& flat, std::uint8_t escape, const std::uint8_t* raw, std::size_t count,
                  Batch& batch) {
    std::size_t i = 0;
    std::size_t e = 0;
    std::size_t k = 0;
    while (k < BATCH && i < count) {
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
        batch.expanded_end[k] = static_cast<std::uint16_t>(e);
        batch.raw_end[k] = static_cast<std::uint16_t>(i);
        ++k;
    }
    batch.items = k;
    batch.size = e;
}

// Pass two where the run layer stands between commands: short literal
// runs and short repeats held whole in the batch go out with moves of
// fixed size. Stops at any other command, at one the batch does not hold
// whole, or when the window has less than a slot of room left.
std::size_t walk_short_commands(const std::uint8_t* bytes, std::size_t size, OutputWindow& out) {
    constexpr std::size_t MOVE = FlatExpansions::SLOT;
    std::uint8_t* to = out.cursor();
    std::uint8_t* const end = out.end();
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
    out.advance_to(to);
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
        if (batch.items == 0) break;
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
            // chunk of work. After a block break the rest of its expansion
            // is still decoded with this table; after the end code it is
            // ignored.
            std::size_t item = 0;
            while (batch.expanded_end[item] < at) ++item;
            const std::size_t item_end = batch.expanded_end[item];
            while (signal == RunSignal::NEW_BLOCK && at < item_end) {
                RunSignal later = RunSignal::NONE;
                at += run.take(std::span(batch.bytes.data() + at, item_end - at), out, later);
                if (later == RunSignal::STOP) signal = RunSignal::STOP;
            }
            return {i + batch.raw_end[item], signal};
        }
        i += batch.raw_end[batch.items - 1];
    }
    return {i, RunSignal::NONE};
}

}  // namespace unpack

#endif
