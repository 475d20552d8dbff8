// The host's bulk paths: no DOS service, but how a program on the host
// moves large blocks through the handles DOS gave it, in one call where DOS
// would take many. A machine that has them derives from BulkIo beside
// Machine (the host machine); the DOS machine and the simulated PC have
// none, and the programs' host-only code asks for them with bulk_io_of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/machine.h"

namespace dos::host {

// count is the bytes read or written, or the DOS error code with carry.
struct BlockRead {
    bool carry;
    std::size_t count;
};
struct BlockWrite {
    bool carry;
    std::size_t count;
};

// Where read_to_end hands a file's blocks: offset counts from the position
// the read began at. A machine may call take from several threads at once,
// for blocks that do not overlap, and in any order.
class BlockSink {
  public:
    virtual void take(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;

  protected:
    BlockSink() = default;
    ~BlockSink() = default;
};

// The outcome of a copy loop of 3Fh and 40h through a buffer.
struct BlockCopy {
    std::size_t blocks;   // blocks with data read and written whole
    bool read_failed;     // the read of the next block failed
    bool write_failed;    // the write of the next block failed or came out short
    std::uint16_t error;  // the failed call's DOS error code; 0 for a short write
};

class BulkIo {
  public:
    // A large block in one call, as the reads of 3Fh it stands for would
    // fill it, in pieces of at most 65,535 bytes unless the machine can do
    // better; carry also when a piece after the first fails.
    virtual BlockRead read_block(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;

    // A large block in one call, as the writes of 40h it stands for would
    // make it, in pieces of at most 65,535 bytes unless the machine can do
    // better; count is short on a full disk. An empty block is one write of
    // 0 bytes.
    virtual BlockWrite write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) = 0;

    // A file from its position to its end, for a caller that needs every
    // byte once but in no order (a sum). buffer is the caller's block; a
    // machine may read a large host file in parts at once, the others
    // through blocks of their own. carry also when a block after the first
    // fails or the file shrinks under the read. The handle is left at the
    // end of what was read.
    virtual BlockRead read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer, BlockSink& sink) = 0;

    // A file's data from one handle's position to another's, with the
    // outcome of the copy loop through `buffer`: read buffer.size() bytes,
    // write what came, until a read gives nothing (that empty block is
    // written too), a call fails or a write comes out short. The machine
    // may move the bytes without them passing through the program, with the
    // same outcome and the same bytes in the destination.
    virtual BlockCopy copy_blocks(std::uint16_t from, std::uint16_t to, std::span<std::uint8_t> buffer) = 0;

  protected:
    BulkIo() = default;
    ~BulkIo() = default;
};

// The bulk paths of the machine a program runs on, or none.
inline BulkIo* bulk_io_of(Machine& machine) { return dynamic_cast<BulkIo*>(&machine); }

}  // namespace dos::host
