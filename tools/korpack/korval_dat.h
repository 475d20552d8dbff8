// KORVAL.DAT as the installer reads it: a 16-bit locator word, two bytes
// it reads but does not use, the 32-bit stream offset at locator * 16 + 8
// (in 16 bits) and the packed stream at that offset.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/korpack/stream_packer.h"

namespace korpack {

// The smallest layout: locator 0, the offset field at 8 and the stream at 12.
std::vector<std::uint8_t> wrap_stream(std::span<const std::uint8_t> stream);

// Packs `data` and wraps the stream: a complete KORVAL.DAT.
std::vector<std::uint8_t> make_korval_dat(std::span<const std::uint8_t> data,
                                          const PackOptions& options = {});

}  // namespace korpack
