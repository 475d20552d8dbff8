// Drive numbers as the services take them: 0Eh and 19h count from A = 0;
// 36h and 47h count from A = 1 and keep 0 for the current drive.
#pragma once

#include <cstdint>

namespace dos {

inline constexpr std::uint8_t CURRENT_DRIVE = 0;  // for 36h and 47h

// letter: upper case, 'A' to 'Z'.
[[nodiscard]] constexpr std::uint8_t drive_index(std::uint8_t letter) {
    return static_cast<std::uint8_t>(letter - 'A');
}
[[nodiscard]] constexpr std::uint8_t drive_number(std::uint8_t letter) {
    return static_cast<std::uint8_t>(letter - 'A' + 1);
}

}  // namespace dos
