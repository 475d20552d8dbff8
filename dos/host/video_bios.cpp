/*
 * Computes DAC colours from two tables and a formula, keeping no palette state; the read loop asks
 * for one register at a time.
 */
#include "dos/host/video_bios.h"

#include <array>

namespace dos::host {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// The sixteen colours a VGA starts with.
constexpr std::array<Rgb, 16> COLOURS = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> GREYS = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

Rgb colour_of(unsigned reg) {
    if (reg < 16) return COLOURS[reg];
    // Register 20 gives GREYS[4], so 14 in each channel.
    if (reg < 32) return {GREYS[reg - 16], GREYS[reg - 16], GREYS[reg - 16]};
    // The colour cube above: any values in range serve the programs.
    const auto v = static_cast<std::uint8_t>(reg & 0x3F);
    // The masks keep each channel within 63: register 50 gives 50, 150 & 63 = 22 and 250 & 63 =
    // 58.
    return {v, static_cast<std::uint8_t>((v * 3) & 0x3F), static_cast<std::uint8_t>((v * 5) & 0x3F)};
}

}  // namespace

void read_vga_dac(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) {
    // A triple that does not fit whole is left out: 8 bytes take two.
    for (unsigned i = 0; i < count && (i + 1) * 3 <= buffer.size(); ++i) {
        // Register numbers past 255 wrap to 0.
        const Rgb c = colour_of((first + i) & 0xFF);
        buffer[i * 3] = c.r;
        buffer[i * 3 + 1] = c.g;
        buffer[i * 3 + 2] = c.b;
    }
}

}  // namespace dos::host
