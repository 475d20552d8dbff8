// Appends little-endian fields to a growing file image.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mkdisks {

class ByteWriter {
  public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void text(std::string_view chars) { bytes_.insert(bytes_.end(), chars.begin(), chars.end()); }
    // A fixed-width text field, NUL-filled.
    void field(std::string_view chars, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < chars.size() ? static_cast<std::uint8_t>(chars[i]) : 0);
    }
    void append(const std::vector<std::uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    void put_u32_at(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace mkdisks
