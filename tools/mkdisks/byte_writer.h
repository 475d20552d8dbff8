// Appends little-endian fields to a growing file image.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dos/little_endian.h"

namespace mkdisks {

// Nothing is aligned or padded between calls, so size() is also the offset at which the next field
// will start.
class ByteWriter {
  public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) { little_endian(value); }
    void u32(std::uint32_t value) { little_endian(value); }
    void text(std::string_view chars) { bytes_.insert(bytes_.end(), chars.begin(), chars.end()); }
    // A fixed-width text field, NUL-filled.
    void field(std::string_view chars, std::size_t width) {
        // Longer text is cut at the width, and text that just fills it gets no closing NUL: "ABC"
        // in a width of 5 gives A, B, C, 0, 0.
        for (std::size_t i = 0; i < width; ++i)
            u8(i < chars.size() ? static_cast<std::uint8_t>(chars[i]) : 0);
    }
    void append(const std::vector<std::uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }

    std::size_t size() const { return bytes_.size(); }
    // The live buffer, not a copy, so bytes already written can be changed in place.
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    template <typename T>
    void little_endian(T value) {
        std::array<std::uint8_t, sizeof(T)> field{};
        dos::store_le<T>(field, value);
        bytes_.insert(bytes_.end(), field.begin(), field.end());
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace mkdisks
