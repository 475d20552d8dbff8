// Bytes beyond the near segment, for the DOS build. An address is counted
// from the near segment's base, as the linker gives the far buffers'
// symbols; g++ -m16 only ever forms offsets within DS, so every access to
// such an address goes through these routines, which load a segment
// register of their own (FS here, DS and ES in far_memory.asm). Nothing
// here needs flat real mode: it runs in real and virtual-8086 mode alike.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
void far_copy(std::uint32_t to, std::uint32_t from, std::uint32_t count);
void far_fill(std::uint32_t to, std::uint32_t value, std::uint32_t count);
}

namespace dos {

// The segment of the program's code, data and stack.
inline std::uint16_t near_segment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline std::uint16_t segment_of(std::uint32_t address) {
    return static_cast<std::uint16_t>(near_segment() + (address >> 4));
}

inline std::uint8_t far_get(std::uint32_t address) {
    std::uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment_of(address)), "r"(address & 15u)
                 : "memory");
    return value;
}

inline void far_set(std::uint32_t address, std::uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(segment_of(address)), "r"(address & 15u), "q"(value)
                 : "memory");
}

inline void far_copy(std::uint32_t to, std::uint32_t from, std::size_t count) {
    ::far_copy(to, from, static_cast<std::uint32_t>(count));
}

inline void far_fill(std::uint32_t to, std::uint8_t value, std::size_t count) {
    ::far_fill(to, value, static_cast<std::uint32_t>(count));
}

}  // namespace dos
