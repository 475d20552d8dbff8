// The installer's one way out.
#pragma once

#include "install/context.h"

namespace install {

// Restores the video mode, prints `message` (framed when exit_code is 2)
// and ends the program with exit_code.
[[noreturn]] void fatal_exit(Context& ctx, Ref message);

}  // namespace install
