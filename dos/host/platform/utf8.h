// The shape of UTF-8, the text of every host name and terminal the
// platform layer hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The well-formed UTF-8 character at the start of text: its length and its
// value; length 0 when there is none (text empty or cut short, a stray
// continuation, an overlong form, a surrogate, a value past U+10FFFF).
struct Utf8Character {
    std::size_t length;
    char32_t code;
};
constexpr Utf8Character utf8_character(std::string_view text) {
    if (text.empty()) return {0, 0};
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t n = utf8_length(lead);
    if (n == 0 || n > text.size()) return {0, 0};
    constexpr std::uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = lead & LEAD_BITS[n];
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (!utf8_continues(b)) return {0, 0};
        code = code << 6 | (b & 0x3F);
    }
    constexpr char32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SHORTEST[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
    return {n, code};
}

}  // namespace dos::host::platform
