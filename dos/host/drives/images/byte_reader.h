// Fields taken in turn from the bytes of an image file, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dos::images {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    [[nodiscard]] bool done() const { return at_ == bytes_.size(); }
    [[nodiscard]] std::size_t position() const { return at_; }
    // The next n bytes, or nothing when the bytes end first.
    std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
        if (bytes_.size() - at_ < n) return std::nullopt;
        const std::span<const std::uint8_t> out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

}  // namespace dos::images
