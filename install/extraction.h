// The unpacking stage: KORVAL.DAT's packed stream into KORVAL.LFF.
#pragma once

#include <cstdint>

#include "install/context.h"

namespace install {

void locate_packed_stream(Context& ctx, std::uint16_t packed);
void extract_packed_file(Context& ctx, std::uint16_t packed, std::uint16_t output);

}  // namespace install
