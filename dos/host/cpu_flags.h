// The FLAGS register of an 80386 in real mode.
#pragma once

#include <cstdint>

namespace dos::host {

// What PUSHF reads after POPF loaded value: bits 12 to 14 (IOPL, NT) keep
// what was loaded, bit 15 and the reserved bits 3 and 5 read 0, bit 1
// reads 1.
constexpr std::uint16_t flags_of_80386(std::uint16_t value) {
    return static_cast<std::uint16_t>((value & 0x7FD5) | 0x0002);
}

}  // namespace dos::host
