// Little-endian fields (DOS's structures, disk formats, the programs'
// tables), whatever the machine's own order: every load and store of one
// goes through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace dos {

template <typename T>
[[nodiscard]] constexpr T load_le(std::span<const std::uint8_t, sizeof(T)> bytes) {
    static_assert(std::is_unsigned_v<T>);
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | T{bytes[i]} << (8 * i));
    return value;
}

template <typename T>
constexpr void store_le(std::span<std::uint8_t, sizeof(T)> bytes, T value) {
    static_assert(std::is_unsigned_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

[[nodiscard]] constexpr std::uint16_t load_le16(std::span<const std::uint8_t, 2> bytes) {
    return load_le<std::uint16_t>(bytes);
}
[[nodiscard]] constexpr std::uint32_t load_le32(std::span<const std::uint8_t, 4> bytes) {
    return load_le<std::uint32_t>(bytes);
}
constexpr void store_le16(std::span<std::uint8_t, 2> bytes, std::uint16_t value) { store_le(bytes, value); }
constexpr void store_le32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) { store_le(bytes, value); }

}  // namespace dos
