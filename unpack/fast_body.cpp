#include "unpack/fast_body.h"

namespace unpack {

namespace {

constexpr std::size_t SLOT = FlatExpansions::SLOT;
constexpr std::size_t HEAD = FlatExpansions::HEAD;

// The free part of the window, written through a pointer. What does not
// fit goes to the window itself, which writes out what it holds first, so
// the writes are those of the plain walk.
struct Room {
    explicit Room(OutputWindow& window) : out(window) { refresh(); }

    [[nodiscard]] std::size_t left() const { return static_cast<std::size_t>(end - to); }

    // `count` bytes (at most SLOT) of a slot, SLOT bytes readable.
    [[gnu::always_inline]] void put(const std::uint8_t* bytes, std::size_t count) {
        if (left() >= SLOT) [[likely]] {
            FlatExpansions::copy_slot(to, bytes, count);
            to += count;
        } else {
            spill(bytes, count);
        }
    }
    [[gnu::always_inline]] void fill(std::uint8_t value, std::size_t count) {
        if (count <= HEAD && left() >= HEAD) {
            __builtin_memset(to, value, HEAD);
        } else if (count <= left()) {
            __builtin_memset(to, value, count);
        } else {
            spill(value, count);
            return;
        }
        to += count;
    }

    // Hands what was written to the window.
    void commit() {
        out.advance(static_cast<std::size_t>(to - start));
        start = to;
    }

    [[gnu::noinline]] void spill(const std::uint8_t* bytes, std::size_t count) {
        commit();
        out.put(ConstBuffer(std::span(bytes, count)));
        refresh();
    }
    [[gnu::noinline]] void spill(std::uint8_t value, std::size_t count) {
        commit();
        out.fill(value, count);
        refresh();
    }
    void refresh() {
        const std::span<std::uint8_t> room = out.room().host_bytes();
        start = to = room.data();
        end = to + room.size();
    }

    OutputWindow& out;
    std::uint8_t* start = nullptr;  // what is not committed yet begins here
    std::uint8_t* to = nullptr;
    std::uint8_t* end = nullptr;
};

// Inside a literal run: expansions that fit in it, and escaped bytes, go
// straight to the window. Returns where it stopped. A loop of its own, so
// that it has the registers to itself.
[[gnu::noinline]] std::size_t copy_literals(const FlatExpansions& flat, std::uint8_t escape,
                                            const std::uint8_t* p, std::size_t i, std::size_t count,
                                            RunRegisters& run, Room& room) {
    constexpr std::size_t GROUP = 8;
    std::uint32_t left = run.n;
    std::uint8_t* to = room.to;
    std::uint8_t* const end = room.end;
    // A byte that is no head: a longer expansion that ends inside the run,
    // or an escape with its byte in this chunk, with no branch between the
    // two (in text they come alike often): a head's move, and the rest of
    // a slot only for the longer, as most in game data are escapes.
    // Returns the bytes put out, 0 for any other byte, left to the caller.
    const auto take_other = [&](std::uint32_t run_left) -> std::uint32_t {
        const std::uint8_t x = p[i];
        const std::uint32_t length = flat.body_length(x);
        const bool escaped = x == escape;
        if (escaped ? i + 1 == count : length - 1 >= run_left) return 0;
        const std::uint8_t* const bytes = escaped ? flat.own(p[i + 1]) : flat.bytes(x);
        const std::uint32_t moved = escaped ? 1 : length;
        __builtin_memcpy(to, bytes, HEAD);
        if (moved > HEAD) __builtin_memcpy(to + HEAD, bytes + HEAD, SLOT - HEAD);
        to += moved;
        i += escaped ? 2 : 1;
        return moved;
    };
    // Heads are stored whole, with a slot's room behind them for such a byte.
    while (left != 0 && i < count && static_cast<std::size_t>(end - to) >= SLOT) {
        const std::size_t room_left = static_cast<std::size_t>(end - to) - SLOT;
        std::uint8_t* const from = to;
        std::uint8_t* const limit = to + (left < room_left ? left : room_left);
        // Eight raw bytes from one load, each head stored where the one
        // before it ends, while the group cannot outrun the run or the
        // room; a byte that is no head ends it.
        bool other = true;
        // The byte after a group may take `to` past the limit the room sets.
        while (count - i >= GROUP && limit - to >= std::ptrdiff_t{GROUP * HEAD} && other) {
            std::uint64_t word;
            __builtin_memcpy(&word, p + i, GROUP);
            std::size_t k = 0;
#pragma GCC unroll 8
            for (; k < GROUP; ++k) {
                const std::uint8_t x = static_cast<std::uint8_t>(word >> (8 * k));
                const std::size_t length = flat.head_length(x);
                if (length == 0) [[unlikely]]
                    break;
                __builtin_memcpy(to, flat.head(x), HEAD);
                to += length;
            }
            i += k;
            if (k != GROUP) other = take_other(left - static_cast<std::uint32_t>(to - from)) != 0;
        }
        // One at a time near the run's end or the room's, up to a byte
        // that is no head or whose head would cross it.
        if (other) {
            while (i < count) {
                const std::uint8_t x = p[i];
                const std::size_t step = flat.step(x);
                if (static_cast<std::ptrdiff_t>(step) > limit - to) break;
                __builtin_memcpy(to, flat.head(x), HEAD);
                to += step;
                ++i;
            }
        }
        left -= static_cast<std::uint32_t>(to - from);
        if (!other || left == 0 || i == count || static_cast<std::size_t>(end - to) < SLOT) break;
        const std::uint32_t moved = take_other(left);
        if (moved == 0) break;
        left -= moved;
    }
    room.to = to;
    run.n = static_cast<std::uint16_t>(left);
    if (left == 0) run.state = RunState::COMMAND;
    return i;
}

// Between commands: bytes whose expansion is short commands put out their
// output, and bytes that stand for themselves are taken as the commands
// they are, a short repeat with its value or the start of a short literal
// run, while a whole slot of room is left, until the run layer is left
// inside a run. Repeats and short runs come a few bytes apart in tiles and
// maps.
[[gnu::always_inline]] inline std::size_t copy_outputs(const FlatExpansions& flat, const std::uint8_t* p,
                                                       std::size_t i, std::size_t count, RunRegisters& run,
                                                       Room& room) {
    std::uint8_t* to = room.to;
    std::uint8_t* const end = room.end;
    while (i < count && static_cast<std::size_t>(end - to) >= SLOT) {
        const std::uint8_t x = p[i];
        const std::uint32_t fused = flat.fused_length(x);
        if (fused == 0) {
            // 1 only for a byte that stands for itself.
            if (flat.body_length(x) != 1) break;
            if (static_cast<std::uint8_t>(x - 0x81) < 0x3F) {
                if (i + 1 == count || flat.body_length(p[i + 1]) != 1) break;
                __builtin_memset(to, p[i + 1], SLOT);
                to += x - 0x80;
                i += 2;
                continue;
            }
            if (static_cast<std::uint8_t>(x - 0x01) < 0x3F) {
                run.state = RunState::LITERAL;
                run.n = x;
                ++i;
            }
            break;
        }
        FlatExpansions::copy_slot(to, flat.output(x), fused - 1);
        to += fused - 1;
        ++i;
        const RunRegisters& after = flat.after(x);
        if (after.state != RunState::COMMAND) {
            run.state = after.state;
            run.n = after.n;
            break;
        }
    }
    room.to = to;
    return i;
}

// The run layer's commands over one item, an expansion or an escaped
// byte (SLOT bytes readable), in a loop of their own. After a block break
// the rest of the item is still decoded with this table; after the end
// code it is ignored.
[[gnu::always_inline]] inline RunSignal run_commands(const std::uint8_t* bytes, std::size_t length,
                                                     RunRegisters& run, Room& room) {
    RunSignal signal = RunSignal::NONE;
    std::size_t k = 0;
    while (k < length) {
        switch (run.state) {
            case RunState::COMMAND: {
                const RunCommand command = run_command(bytes[k++]);
                run.state = command.state;
                run.n = command.n;
                if (command.signal == RunSignal::STOP) return RunSignal::STOP;
                if (command.signal == RunSignal::NEW_BLOCK) {
                    ++run.idle_commands;
                    signal = RunSignal::NEW_BLOCK;
                }
                break;
            }
            case RunState::LITERAL_LENGTH:
                run.n = static_cast<std::uint16_t>(run.n + bytes[k++]);
                // A long literal of length 0 has no bytes.
                if (run.n == 0) ++run.idle_commands;
                run.state = run.n == 0 ? RunState::COMMAND : RunState::LITERAL;
                break;
            case RunState::LITERAL: {
                const std::size_t part = run.n < length - k ? run.n : length - k;
                room.put(bytes + k, part);
                k += part;
                run.n = static_cast<std::uint16_t>(run.n - part);
                if (run.n == 0) run.state = RunState::COMMAND;
                break;
            }
            case RunState::REPEAT_LENGTH:
                run.n = static_cast<std::uint16_t>(run.n + bytes[k++]);
                run.state = RunState::REPEAT_VALUE;
                break;
            case RunState::REPEAT_VALUE:
                if (run.n == 0) ++run.idle_commands;
                room.fill(bytes[k++], run.n);
                run.state = RunState::COMMAND;
                break;
            case RunState::IGNORE:
                return signal;
        }
    }
    return signal;
}

}  // namespace

FastBodyResult decode_body_fast(FlatExpansions& flat, std::uint8_t escape, std::span<const std::uint8_t> raw,
                                RunLayer& run_layer, OutputWindow& out) {
    const std::uint8_t* const p = raw.data();
    const std::size_t count = raw.size();
    RunRegisters run = run_layer.registers();
    Room room(out);
    RunSignal signal = RunSignal::NONE;
    std::size_t i = 0;
    while (i < count) {
        if (run.state == RunState::LITERAL) {
            i = copy_literals(flat, escape, p, i, count, run, room);
        } else if (run.state == RunState::COMMAND) {
            i = copy_outputs(flat, p, i, count, run, room);
            if (run.state != RunState::COMMAND) continue;
        }
        if (i == count) break;
        // One item the run layer's way.
        const std::uint8_t x = p[i];
        const std::uint8_t* bytes;
        std::size_t length;
        if (x == escape) {
            if (i + 1 == count) break;  // its byte is in the next chunk
            bytes = flat.own(p[i + 1]);
            length = 1;
            i += 2;
        } else {
            length = flat.body_length(x);
            if (length == 0) {
                if (!flat.pending(x)) break;  // not held: the walk's
                flat.lay_out_now(x);
                continue;
            }
            if (run.state == RunState::COMMAND && flat.commands_pending(x)) {
                flat.fuse_commands(x);
                if (flat.fused_length(x) != 0) continue;
            }
            bytes = flat.bytes(x);
            ++i;
        }
        signal = run_commands(bytes, length, run, room);
        if (signal != RunSignal::NONE) break;
    }
    room.commit();
    run_layer.set_registers(run);
    return {i, signal};
}

}  // namespace unpack
