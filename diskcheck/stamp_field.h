// The field in the built checker that holds DATABASE_OFFSET. The linker
// cannot know the executable's length, so the build links the field with a
// marker in front of a zero value and then stamps the value into the file
// (diskcheck/stamp). Stripping or otherwise rewriting the executable after
// that moves the table away from where the value says it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace diskcheck {

struct StampField {
    static constexpr std::size_t MARKER_SIZE = 12;

    std::uint8_t marker[MARKER_SIZE];
    std::uint8_t value[4];  // little-endian; 0 until stamped
};

// The marker is kept inverted here and only turned into its real bytes
// where the field is made: debug information records named constants, and
// the stamp must find the marker exactly once in the executable.
[[nodiscard]] constexpr std::array<std::uint8_t, StampField::MARKER_SIZE> stamp_marker() {
    constexpr std::uint8_t INVERTED[StampField::MARKER_SIZE] = {0xB4, 0xAB, 0xBB, 0xBD, 0xB0, 0xB9,
                                                                0xB9, 0xAC, 0xBA, 0xAB, 0x5A, 0xA5};
    std::array<std::uint8_t, StampField::MARKER_SIZE> marker{};
    for (std::size_t i = 0; i < marker.size(); ++i) {
        marker[i] = static_cast<std::uint8_t>(~INVERTED[i]);
    }
    return marker;
}

[[nodiscard]] constexpr StampField unstamped_field() {
    const std::array<std::uint8_t, StampField::MARKER_SIZE> marker = stamp_marker();
    StampField field{};
    for (std::size_t i = 0; i < StampField::MARKER_SIZE; ++i) {
        field.marker[i] = marker[i];
    }
    return field;
}

}  // namespace diskcheck
