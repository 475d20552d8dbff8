// Argument 0: the program's full path, which DOS 3.00 and later put
// behind the environment strings.
#pragma once

#include <cstdint>
#include <span>

#include "diskcheck/path_buffer.h"

namespace diskcheck {

// False, with path left empty, when the block carries no usable path.
[[nodiscard]] bool program_path(std::span<const std::uint8_t> environment, PathBuffer& path);

}  // namespace diskcheck
