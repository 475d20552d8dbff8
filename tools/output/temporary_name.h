// The name a temporary takes beside the output it becomes: hidden, in the
// same folder (so that a rename moves it into place), and different for
// every process and attempt.
#pragma once

#include <filesystem>

namespace kt_output {

std::filesystem::path temporary_beside(const std::filesystem::path& output, unsigned attempt);

// Tries that many names before giving up on a folder full of old ones.
inline constexpr unsigned TEMPORARY_ATTEMPTS = 100;

}  // namespace kt_output
