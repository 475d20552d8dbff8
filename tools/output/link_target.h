// The name an output must replace when its own is a link: the file or
// folder the link leads to, so that the link stays a link.
#pragma once

#include <filesystem>

namespace kt_output {

// The path itself when it is no link, or a dangling one (which is
// replaced itself).
std::filesystem::path link_target(const std::filesystem::path& path);

}  // namespace kt_output
