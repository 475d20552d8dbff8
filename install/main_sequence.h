#pragma once

#include "install/context.h"

namespace install {

// The whole installation, steps 1 to 18; ends through fatal_exit.
[[noreturn]] void run_install(Context& ctx);

}  // namespace install
