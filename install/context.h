// What every installer stage works on: the machine, the data area and its
// layout, the names of open handles, the two large buffers that live
// outside the data area, and how the unpacked output is written.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dos/build_target.h"
#include "dos/machine.h"
#include "install/chunk_writes.h"
#include "install/data_area.h"
#include "install/layout.h"
#include "unpack/buffer_span.h"
#include "unpack/unpacker.h"

namespace install {

using unpack::Buffer;
using unpack::ConstBuffer;

inline constexpr std::size_t COPY_BUFFER_SIZE = 65536;
inline constexpr std::size_t READ_BUFFER_SIZE = 32768;
// Where a chunk's output is gathered: it starts at copy_buffer and runs on
// behind it. The host gives it room for the output of a chunk of text or
// game data several times over, so one write takes it all.
#if KT_HOST_FAST_PATH
inline constexpr std::size_t OUTPUT_AREA_SIZE = std::size_t{1} << 20;
#else
inline constexpr std::size_t OUTPUT_AREA_SIZE = COPY_BUFFER_SIZE;
#endif

// The two buffers DOS reserves at load, reached only through Buffer views.
#if KT_NEAR_SEGMENT
// Each in a segment of its own; the DOS start-up tells where they lie.
class LargeBuffers {
  public:
    LargeBuffers(Buffer copy_buffer, Buffer read_buffer) : copy_(copy_buffer), read_(read_buffer) {}
    [[nodiscard]] Buffer copy_buffer() const { return copy_; }
    [[nodiscard]] Buffer output_area() const { return copy_; }
    [[nodiscard]] Buffer read_buffer() const { return read_; }

  private:
    Buffer copy_;
    Buffer read_;
};
#else
class LargeBuffers {
  public:
    [[nodiscard]] Buffer copy_buffer() { return output_area().first(COPY_BUFFER_SIZE); }
    [[nodiscard]] Buffer output_area() { return Buffer(output_); }
    [[nodiscard]] Buffer read_buffer() { return Buffer(read_); }

  private:
    // Page-aligned: the host kernel copies file data to and from a buffer
    // that is misaligned several times more slowly.
    alignas(4096) std::array<std::uint8_t, OUTPUT_AREA_SIZE> output_{};
    alignas(4096) std::array<std::uint8_t, READ_BUFFER_SIZE> read_{};
};
#endif

struct Context {
    dos::Machine& machine;
    DataArea& data;
    const Layout& layout;
    LargeBuffers& buffers;
    // The decoder's state: too large for the stack of the DOS build.
    unpack::Unpacker& unpacker;
    // The reference of the name each open handle was created or opened
    // with, so that a failing read, write or close can name its file.
    std::array<Ref, 256> handle_names{};
    ChunkWrites chunk_writes = BUILD_CHUNK_WRITES;
};

}  // namespace install
