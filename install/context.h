// What every installer stage works on: the machine, the data area and its
// layout, the names of open handles, and the two large buffers that live
// outside the data area.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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

// The two buffers DOS reserves at load, reached only through Buffer views:
// in the DOS build each in a segment of its own, where the start-up tells;
// on the host in memory its main sets aside (install/host/host_buffers.h).
// A chunk's output is gathered in the output area, which starts at
// copy_buffer: in the DOS build it is copy_buffer, on the host it runs on
// behind it, so that one write takes the output of many chunks.
class LargeBuffers {
  public:
    LargeBuffers(Buffer output_area, Buffer read_buffer) : output_(output_area), read_(read_buffer) {}
    [[nodiscard]] Buffer copy_buffer() const { return output_.first(COPY_BUFFER_SIZE); }
    [[nodiscard]] Buffer output_area() const { return output_; }
    [[nodiscard]] Buffer read_buffer() const { return read_; }

  private:
    Buffer output_;
    Buffer read_;
};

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
