// The installer's data area: one 64 KiB segment holding every message,
// name, path buffer and variable that a message may insert, each known by
// its 16-bit offset (a Ref). Words are stored low byte first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace install {

using Ref = std::uint16_t;

class DataArea {
  public:
    static constexpr std::size_t SIZE = 65536;

    [[nodiscard]] std::uint8_t byte(Ref at) const { return bytes_[at]; }
    void set_byte(Ref at, std::uint8_t value) { bytes_[at] = value; }

    [[nodiscard]] std::uint16_t word(Ref at) const {
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[static_cast<Ref>(at + 1)] << 8);
    }
    void set_word(Ref at, std::uint16_t value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[static_cast<Ref>(at + 1)] = static_cast<std::uint8_t>(value >> 8);
    }

    // The bytes from `at` to the end of the segment; callers take what they
    // need with first(). A 16-bit reference never leaves the segment.
    [[nodiscard]] std::span<std::uint8_t> from(Ref at) { return std::span(bytes_).subspan(at); }
    [[nodiscard]] std::span<const std::uint8_t> from(Ref at) const { return std::span(bytes_).subspan(at); }

    // A NUL-terminated text in the area, for handing to DOS.
    [[nodiscard]] const char* text(Ref at) const { return reinterpret_cast<const char*>(&bytes_[at]); }

    // Length of the NUL-terminated text at `at` (stops at the segment's end).
    [[nodiscard]] std::size_t text_length(Ref at) const {
        std::size_t n = 0;
        while (at + n < SIZE && bytes_[at + n] != 0) ++n;
        return n;
    }

  private:
    std::array<std::uint8_t, SIZE> bytes_{};
};

}  // namespace install
