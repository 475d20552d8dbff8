// Byte moves for the host decoder's fast path, inside its own arrays and
// the window's host bytes. The DOS build has no fast path and moves
// nothing through these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unpack {

inline void copy_bytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    __builtin_memcpy(to, from, count);
}

inline constexpr std::size_t STRIDE = 16;

// Copies count bytes in whole strides: up to STRIDE - 1 bytes past both
// ends are read and written, so callers leave that much room on each side.
inline void copy_strided(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    for (std::size_t done = 0; done < count; done += STRIDE) __builtin_memcpy(to + done, from + done, STRIDE);
}

}  // namespace unpack
