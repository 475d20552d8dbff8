// The buffer a summed file is read through. The host reads page-aligned
// blocks of 256 KiB, as the page cache hands them over fastest; each is
// summed right after its read, still in the processor's second-level
// cache. The DOS build reads what its stream always read, 4,096 bytes a
// call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dos/build_target.h"

namespace checktable {

inline constexpr std::size_t FILE_BUFFER_SIZE = dos::HOST_FAST_PATH ? std::size_t{1} << 18 : 4096;
inline constexpr std::size_t FILE_BUFFER_ALIGN = dos::HOST_FAST_PATH ? 4096 : 1;

struct alignas(FILE_BUFFER_ALIGN) FileBuffer {
    std::array<std::uint8_t, FILE_BUFFER_SIZE> bytes;
};

}  // namespace checktable
