// The name a temporary takes beside the output it becomes: hidden, in the
// same folder (so that a rename moves it into place), different for every
// process and attempt, and within the folder's limit on a name's length,
// so that any name the host takes for an output can be written: the
// output's name is cut (at a whole character) to make room.
#pragma once

#include <filesystem>

namespace kt_output {

std::filesystem::path temporary_beside(const std::filesystem::path& output, unsigned attempt);

// Tries that many names before giving up on a folder full of old ones.
inline constexpr unsigned TEMPORARY_ATTEMPTS = 100;

}  // namespace kt_output
