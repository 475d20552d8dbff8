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

namespace install {

inline constexpr std::size_t COPY_BUFFER_SIZE = 65536;
inline constexpr std::size_t READ_BUFFER_SIZE = 32768;

// The two buffers DOS reserves at load. A DOS build places each in a
// segment of its own by changing this type.
struct LargeBuffers {
    std::array<std::uint8_t, COPY_BUFFER_SIZE> copy_buffer;
    std::array<std::uint8_t, READ_BUFFER_SIZE> read_buffer;
};

struct Context {
    dos::Machine& machine;
    DataArea& data;
    const Layout& layout;
    LargeBuffers& buffers;
    // The reference of the name each open handle was created or opened
    // with, so that a failing read, write or close can name its file.
    std::array<Ref, 256> handle_names{};
};

}  // namespace install
