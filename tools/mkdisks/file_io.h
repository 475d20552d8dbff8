// Whole-file reads of the set's inputs; failures become Error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace mkdisks {

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path);

}  // namespace mkdisks
