// Names formed from the program's own path: the name the directory walk
// skips, and the copy that build mode writes its table into.
#pragma once

#include <string_view>

#include "diskcheck/path_buffer.h"

namespace diskcheck {

// The extension of the copy; DOS accepts '$' in names.
inline constexpr std::string_view COPY_EXTENSION = ".$$$";

// File name and extension, upper case as directory listings give them.
void own_name_of(std::string_view program_path, PathBuffer& name);

// The program path with its extension replaced by COPY_EXTENSION. False
// when it would not fit or would name the program itself.
[[nodiscard]] bool copy_path_of(std::string_view program_path, PathBuffer& copy);

// The last component of a path.
[[nodiscard]] std::string_view file_name_part(std::string_view path);

}  // namespace diskcheck
