// Choice of the destination drive and directory.
#pragma once

#include "install/context.h"

namespace install {

inline constexpr std::uint32_t REQUIRED_FREE_BYTES = 4194304;

void select_drive(Context& ctx);
void select_directory(Context& ctx);
// Makes the path's drive current and changes to the rest of the path.
bool change_dir(Context& ctx, Ref path);

}  // namespace install
