// Where the running executable lies when the host will not say so itself
// (no /proc/self/exe): found from argument 0 as the shell found it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace dos::host::platform::posix {

// argv0 with a slash is a path from working_dir; a bare name is looked up
// in the folders of path_variable (PATH), in order, as the shell looks it
// up: the first regular file there that may be executed. Nothing when it
// cannot be told (a name found nowhere, an empty argument 0).
std::optional<std::filesystem::path> executable_from_argv0(std::string_view argv0,
                                                           const std::filesystem::path& working_dir,
                                                           std::string_view path_variable);

}  // namespace dos::host::platform::posix
