// A rename that takes only a free name: what puts a new output in place
// where nothing may be replaced.
#pragma once

#include <filesystem>

namespace kt_output {

// Moves from onto to unless something has that name already: 0, EEXIST,
// or why else not.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kt_output
