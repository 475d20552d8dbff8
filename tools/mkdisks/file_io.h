// Whole-file reads and writes for the set's files; failures become Error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace mkdisks {

std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path);
void write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// A program copied onto a disk stays runnable from there.
void copy_program(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace mkdisks
