// The names 5Ah makes up: eight hexadecimal digits, no extension, as DOS
// makes them. Shared by the machines that implement 5Ah themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dos {

inline constexpr std::size_t UNIQUE_NAME_ROOM = 13;  // 8.3 and its zero byte

// Where path's ASCIZ text ends, or path.size() when no room for a name is
// left behind it (5Ah then fails: DOS would write past the caller's buffer).
constexpr std::size_t unique_name_slot(std::span<const char> path) {
    std::size_t end = 0;
    while (end < path.size() && path[end] != '\0') ++end;
    return end < path.size() && path.size() - end >= UNIQUE_NAME_ROOM ? end : path.size();
}

// Writes the name for n, ASCIZ, at slot.
constexpr void write_unique_name(std::span<char> path, std::size_t slot, std::uint32_t n) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i) path[slot + static_cast<std::size_t>(i)] = DIGITS[(n >> (28 - 4 * i)) & 0xF];
    path[slot + 8] = '\0';
}

}  // namespace dos
