// The installer's data area: one 64 KiB segment holding every message,
// name, path buffer and variable that a message may insert, each known by
// its 16-bit offset (a Ref). Words are stored low byte first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/build_target.h"
#include "dos/little_endian.h"

namespace install {

using Ref = std::uint16_t;

// The DOS build keeps the area in the near segment beside the code, the
// constants and the stack, so there it is only as large as the layout needs
// (lay_out reports when it outgrows it); the host keeps the whole 64 KiB a
// reference can reach.
inline constexpr std::size_t NEAR_DATA_AREA_SIZE = 2048;

class DataArea {
  public:
    static constexpr std::size_t SIZE = dos::NEAR_SEGMENT ? NEAR_DATA_AREA_SIZE : 65536;
    static_assert((SIZE & (SIZE - 1)) == 0 && SIZE <= 65536);

    [[nodiscard]] std::uint8_t byte(Ref at) const { return bytes_[index(at)]; }
    void set_byte(Ref at, std::uint8_t value) { bytes_[index(at)] = value; }

    // A word at the area's last byte ends at its first, as in the segment.
    [[nodiscard]] std::uint16_t word(Ref at) const {
        const std::array<std::uint8_t, 2> pair{byte(at), byte(static_cast<Ref>(at + 1))};
        return dos::load_le16(pair);
    }
    void set_word(Ref at, std::uint16_t value) {
        std::array<std::uint8_t, 2> pair{};
        dos::store_le16(pair, value);
        set_byte(at, pair[0]);
        set_byte(static_cast<Ref>(at + 1), pair[1]);
    }

    // The bytes from `at` to the end of the area; callers take what they
    // need with first(). A reference never leaves the area.
    [[nodiscard]] std::span<std::uint8_t> from(Ref at) { return std::span(bytes_).subspan(index(at)); }
    [[nodiscard]] std::span<const std::uint8_t> from(Ref at) const {
        return std::span(bytes_).subspan(index(at));
    }

    // A NUL-terminated text in the area, for handing to DOS.
    [[nodiscard]] const char* text(Ref at) const { return reinterpret_cast<const char*>(&bytes_[index(at)]); }

    // Length of the NUL-terminated text at `at` (stops at the area's end).
    [[nodiscard]] std::size_t text_length(Ref at) const {
        std::size_t n = 0;
        while (index(at) + n < SIZE && bytes_[index(at) + n] != 0) ++n;
        return n;
    }

  private:
    // A smaller area wraps as the segment would.
    static constexpr std::size_t index(Ref at) { return at & (SIZE - 1); }

    std::array<std::uint8_t, SIZE> bytes_{};
};

}  // namespace install
