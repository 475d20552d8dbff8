#pragma once

#include "install/context.h"

namespace install {

// The whole installation: checks, source directory, destination, the
// copies, the unpacking and the closing message; ends through fatal_exit.
[[noreturn]] void run_install(Context& ctx);

}  // namespace install
