// One file of the table: its full DOS path and its file_sum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace checktable {

struct ChecksumRecord {
    static constexpr std::size_t PATH_SIZE = 128;
    static constexpr std::size_t SUM_SIZE = 2;
    static constexpr std::size_t SIZE = PATH_SIZE + SUM_SIZE;

    // NUL-terminated; the bytes after the NUL mean nothing.
    std::array<std::uint8_t, PATH_SIZE> path{};
    std::uint16_t sum = 0;

    // Refuses a path that leaves no room for its NUL; the field is then
    // unchanged. The rest of the field is NUL-filled.
    [[nodiscard]] bool set_path(std::string_view text);
    // Up to the NUL, or the whole field when a damaged record has none.
    [[nodiscard]] std::string_view path_text() const;

    void encode(std::span<std::uint8_t, SIZE> bytes) const;
    [[nodiscard]] static ChecksumRecord decode(std::span<const std::uint8_t, SIZE> bytes);
};

}  // namespace checktable
