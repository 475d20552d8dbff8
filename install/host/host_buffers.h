// Where the host build keeps the installer's two large buffers: an output
// area with room for the output of a chunk of text or game data several
// times over, copy_buffer at its start, and the read buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "install/context.h"

namespace install {

inline constexpr std::size_t OUTPUT_AREA_SIZE = std::size_t{1} << 20;
static_assert(OUTPUT_AREA_SIZE >= COPY_BUFFER_SIZE);

struct HostBuffers {
    // Page-aligned: the host kernel copies file data to and from a buffer
    // that is misaligned several times more slowly.
    alignas(4096) std::array<std::uint8_t, OUTPUT_AREA_SIZE> output{};
    alignas(4096) std::array<std::uint8_t, READ_BUFFER_SIZE> read{};

    [[nodiscard]] LargeBuffers views() { return LargeBuffers(Buffer(output), Buffer(read)); }
};

}  // namespace install
