// The video BIOS of a VGA, as far as the programs ask it.
#pragma once

#include <cstdint>
#include <span>

namespace dos::host {

// INT 10h, 1017h: the power-on DAC values (0 to 63) of count registers
// from first, three bytes each, as far as buffer holds them.
void read_vga_dac(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer);

}  // namespace dos::host
