#pragma once

#include "diskcheck/path_buffer.h"
#include "dos/machine.h"

namespace diskcheck {

// The current drive's current directory as a full path that ends with a
// backslash, "A:\" at a root. False when DOS cannot tell it.
[[nodiscard]] bool current_directory(dos::Machine& machine, PathBuffer& path);

}  // namespace diskcheck
