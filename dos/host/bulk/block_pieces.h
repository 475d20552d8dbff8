// The bulk paths as the DOS calls they stand for: what a machine or a file
// does that can do no better.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/host/bulk/bulk_io.h"
#include "dos/machine.h"

namespace dos::host {

// A block read as reads of at most 65,535 bytes: read(piece) gives what
// 3Fh gives.
template <typename Read>
BlockRead read_in_pieces(std::span<std::uint8_t> buffer, Read&& read) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t want = buffer.size() - done < 0xFFFF ? buffer.size() - done : 0xFFFF;
        const Result r = read(buffer.subspan(done, want));
        if (!r.ok()) return {true, r.value};
        done += r.value;
        if (r.value < want) break;
    }
    return {false, done};
}

// A read to the end as block reads one after the other, each block handed
// on as it comes: read(block) gives what a block read gives.
template <typename Read>
BlockRead read_blocks_to_end(std::span<std::uint8_t> buffer, BlockSink& sink, Read&& read) {
    std::uint64_t done = 0;
    for (;;) {
        const BlockRead r = read(buffer);
        if (r.carry) return r;
        if (r.count == 0) return {false, static_cast<std::size_t>(done)};
        sink.take(done, buffer.first(r.count));
        done += r.count;
    }
}

// A block write as writes of at most 65,535 bytes: write(piece) gives what
// 40h gives.
template <typename Write>
BlockWrite write_in_pieces(std::span<const std::uint8_t> bytes, Write&& write) {
    std::size_t done = 0;
    do {
        const std::size_t want = bytes.size() - done < 0xFFFF ? bytes.size() - done : 0xFFFF;
        const Result r = write(bytes.subspan(done, want));
        if (!r.ok()) return {true, r.value};
        done += r.value;
        if (r.value < want) break;
    } while (done < bytes.size());
    return {false, done};
}

// The copy loop through buffer: read(span) gives what 3Fh gives, write(span)
// what 40h gives. `carried` bytes of the first block were copied already,
// another way: that block is read on from there, and counts as one block.
template <typename Read, typename Write>
BlockCopy copy_through(std::span<std::uint8_t> buffer, Read&& read, Write&& write, std::size_t carried = 0) {
    BlockCopy c{0, false, false, 0};
    for (;;) {
        const Result r = read(buffer.first(buffer.size() - carried));
        if (!r.ok()) {
            // A block the failure cut short was written: it came as a short read.
            if (carried > 0) ++c.blocks;
            c.read_failed = true;
            c.error = r.value;
            return c;
        }
        const Result w = write(std::span<const std::uint8_t>(buffer.first(r.value)));
        if (!w.ok() || w.value != r.value) {
            c.write_failed = true;
            c.error = w.ok() ? 0 : w.value;
            return c;
        }
        if (r.value > 0 || carried > 0) ++c.blocks;
        if (r.value == 0) return c;
        carried = 0;
    }
}

// The four paths over any machine's DOS calls, for a machine that has
// nothing better for a handle (a device, a closed handle) or for a test.
inline BlockRead read_block_of(Machine& m, std::uint16_t handle, std::span<std::uint8_t> buffer) {
    return read_in_pieces(buffer, [&](std::span<std::uint8_t> piece) { return m.read(handle, piece); });
}
inline BlockWrite write_block_of(Machine& m, std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    return write_in_pieces(bytes,
                           [&](std::span<const std::uint8_t> piece) { return m.write(handle, piece); });
}
inline BlockRead read_to_end_of(Machine& m, std::uint16_t handle, std::span<std::uint8_t> buffer,
                                BlockSink& sink) {
    return read_blocks_to_end(buffer, sink,
                              [&](std::span<std::uint8_t> block) { return read_block_of(m, handle, block); });
}
inline BlockCopy copy_blocks_of(Machine& m, std::uint16_t from, std::uint16_t to,
                                std::span<std::uint8_t> buffer) {
    return copy_through(
        buffer, [&](std::span<std::uint8_t> block) { return m.read(from, block); },
        [&](std::span<const std::uint8_t> block) { return m.write(to, block); });
}

}  // namespace dos::host
