// DOS's case rule for names, drive letters and keys: ASCII letters only;
// every other byte (code page 437 letters included) stays as it is.
#pragma once

#include <cstdint>

namespace dos {

[[nodiscard]] constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] constexpr std::uint8_t ascii_upper(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace dos
