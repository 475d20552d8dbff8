// Little-endian numbers in the table, whatever the machine's own order.
#pragma once

#include <cstdint>
#include <span>

namespace diskcheck {

// The bytes widen to int before the shift, so the high one is not lost: 0x34, 0x12 gives 0x1234.
[[nodiscard]] constexpr std::uint16_t load_le16(std::span<const std::uint8_t, 2> bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

constexpr void store_le16(std::span<std::uint8_t, 2> bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// Each byte is widened to unsigned first, since a top byte of 0x80 or more shifted by 24 would
// reach an int's sign bit.
[[nodiscard]] constexpr std::uint32_t load_le32(std::span<const std::uint8_t, 4> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace diskcheck
