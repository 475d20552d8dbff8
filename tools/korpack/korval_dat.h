// KORVAL.DAT as the installer reads it: a locator word W, two bytes it
// reads but does not use, the 32-bit stream offset P at W * 16 + 8 (in 16
// bits) and the packed stream at P.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/korpack/stream_packer.h"

namespace korpack {

struct DatHeader {
    std::uint16_t locator;        // W
    std::uint32_t stream_offset;  // P
};

// The smallest layout: W = 0, the offset field at 8 and the stream at 12.
std::vector<std::uint8_t> wrap_stream(std::span<const std::uint8_t> stream);

// Packs `data` and wraps the stream: a complete KORVAL.DAT.
std::vector<std::uint8_t> make_korval_dat(std::span<const std::uint8_t> data,
                                          const PackOptions& options = {});

// Empty when the file is too short for its header fields.
std::optional<DatHeader> read_dat_header(std::span<const std::uint8_t> file);

}  // namespace korpack
