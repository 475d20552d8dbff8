// The table's head as it lies at DATABASE_OFFSET: the record count and
// the label. The records follow it on file and are never held together.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "checktable/checksum_record.h"

namespace checktable {

struct ChecksumTable {
    static constexpr std::size_t COUNT_SIZE = 2;
    static constexpr std::size_t LABEL_SIZE = 32;
    static constexpr std::size_t HEAD_SIZE = COUNT_SIZE + LABEL_SIZE;

    std::uint16_t count = 0;
    // NUL-filled after the text, or 32 text bytes with no terminator.
    std::array<std::uint8_t, LABEL_SIZE> label{};

    // Keeps the first 32 bytes of text.
    void set_label(std::string_view text);
    [[nodiscard]] std::string_view label_text() const;

    void encode(std::span<std::uint8_t, HEAD_SIZE> bytes) const;
    [[nodiscard]] static ChecksumTable decode(std::span<const std::uint8_t, HEAD_SIZE> bytes);

    [[nodiscard]] static constexpr std::uint32_t size_for(std::uint16_t count) {
        return HEAD_SIZE + static_cast<std::uint32_t>(ChecksumRecord::SIZE) * count;
    }
};

}  // namespace checktable
