// The shape of UTF-8, the text of every host name and terminal the
// platform layer hands over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos::host::platform {

// How many bytes a UTF-8 character has by its first byte (1 for ASCII);
// 0 for a byte no character starts with.
constexpr std::size_t utf8_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether a byte continues a UTF-8 character.
constexpr bool utf8_continues(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace dos::host::platform
