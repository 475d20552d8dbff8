// Build step for the checker: writes the executable's own length into its
// DATABASE_OFFSET field and appends an empty table behind it.
#pragma once

#include <filesystem>
#include <string>

namespace diskcheck::stamp {

// An empty text on success, else what went wrong. The file is left
// untouched when it is refused.
std::string stamp_executable(const std::filesystem::path& executable);

}  // namespace diskcheck::stamp
