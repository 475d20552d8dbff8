// Names formed from the program's own path: the name the directory walk
// skips.
#pragma once

#include <string_view>

#include "diskcheck/path_buffer.h"

namespace diskcheck {

// File name and extension, upper case as directory listings give them.
void own_name_of(std::string_view program_path, PathBuffer& name);

// Whether two file paths are the same path, letters compared without
// regard to case and an empty extension written or not, as DOS takes names.
[[nodiscard]] bool same_path(std::string_view a, std::string_view b);

// The last component of a path.
[[nodiscard]] std::string_view file_name_part(std::string_view path);

}  // namespace diskcheck
