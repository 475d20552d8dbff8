// What every installer stage works on: the machine, the data area and its
// layout, the names of open handles, and the two large buffers that live
// outside the data area.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dos/build_target.h"
#include "dos/machine.h"
#include "install/data_area.h"
#include "install/layout.h"
#include "unpack/buffer_span.h"
#include "unpack/unpacker.h"

namespace install {

using unpack::Buffer;
using unpack::ConstBuffer;

inline constexpr std::size_t COPY_BUFFER_SIZE = 65536;
inline constexpr std::size_t READ_BUFFER_SIZE = 32768;

// The two buffers DOS reserves at load, reached only through Buffer views.
#if KT_NEAR_SEGMENT
// Each in a segment of its own; the DOS start-up tells where they lie.
class LargeBuffers {
  public:
    LargeBuffers(Buffer copy_buffer, Buffer read_buffer) : copy_(copy_buffer), read_(read_buffer) {}
    [[nodiscard]] Buffer copy_buffer() const { return copy_; }
    [[nodiscard]] Buffer read_buffer() const { return read_; }

  private:
    Buffer copy_;
    Buffer read_;
};
#else
class LargeBuffers {
  public:
    [[nodiscard]] Buffer copy_buffer() { return Buffer(copy_); }
    [[nodiscard]] Buffer read_buffer() { return Buffer(read_); }

  private:
    std::array<std::uint8_t, COPY_BUFFER_SIZE> copy_{};
    std::array<std::uint8_t, READ_BUFFER_SIZE> read_{};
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
};

}  // namespace install
