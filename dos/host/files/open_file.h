// One open file behind a DOS handle, whatever kind of disk holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "dos/host/bulk/block_pieces.h"
#include "dos/host/bulk/bulk_io.h"
#include "dos/host/platform/file.h"
#include "dos/machine.h"

namespace dos::host {

class OpenFile {
  public:
    virtual ~OpenFile() = default;
    // At most 65,535 bytes at a time, as a DOS call moves.
    virtual Result read(std::span<std::uint8_t> buffer) = 0;
    // Any size at a time (BulkIo::read_block): as reads of 65,535 bytes
    // unless the file does better.
    virtual BlockRead read_block(std::span<std::uint8_t> buffer) {
        return read_in_pieces(buffer, [&](std::span<std::uint8_t> piece) { return read(piece); });
    }
    // From the position to the end (BulkIo::read_to_end): as block reads
    // one after the other unless the file does better.
    virtual BlockRead read_to_end(std::span<std::uint8_t> buffer, BlockSink& sink) {
        return read_blocks_to_end(buffer, sink, [&](std::span<std::uint8_t> block) { return read_block(block); });
    }
    // A short count on a full disk; no bytes set the length to the position.
    virtual Result write(std::span<const std::uint8_t> bytes) = 0;
    // Any size at a time (BulkIo::write_block): as writes of 65,535 bytes
    // unless the file does better.
    virtual BlockWrite write_block(std::span<const std::uint8_t> bytes) {
        return write_in_pieces(bytes, [&](std::span<const std::uint8_t> piece) { return write(piece); });
    }
    virtual SeekResult seek(std::uint8_t origin, std::int32_t offset) = 0;
    // What the close itself reports; the file is gone either way.
    virtual Result close() = 0;
    // The host file through which the kernel may copy data into the file
    // (writing) or out of it; none where the layer moves the bytes.
    [[nodiscard]] virtual platform::File* host_file([[maybe_unused]] bool writing) { return nullptr; }

  protected:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// What opening or creating a file gives: the file, or the DOS error.
struct Opened {
    std::uint16_t error = 0;
    std::unique_ptr<OpenFile> file;
};

}  // namespace dos::host
