// The checker on disk 1 carries disk 1's table directly behind its MZ load
// image. The table is written by the checker's own build mode (diskcheck's
// code, run on the host) on a SimMachine, an in-memory PC, whose drive A:
// holds disk 1's files in the order a fresh disk receives them, so it lists
// them as DOS lists them on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mkdisks {

inline constexpr const char* CHECKER_LABEL = "kordisk1";

// The length of a DOS executable's load image, as its MZ header declares
// it: where the checker's table begins. Throws Error for anything else.
std::uint32_t load_image_length(std::span<const std::uint8_t> executable);

struct ListedFile {
    std::string name;
    std::span<const std::uint8_t> bytes;
};

// The checker cut to its load image with the table of `files` behind it,
// labelled CHECKER_LABEL. Throws Error unless the table the build wrote
// holds a record for every file.
std::vector<std::uint8_t> checker_with_table(std::span<const std::uint8_t> checker,
                                             const std::string& checker_name,
                                             const std::vector<ListedFile>& files);

// Its size, known before the files are: a record has a fixed size.
std::uint64_t checker_size_with_table(std::span<const std::uint8_t> checker, std::size_t file_count);

}  // namespace mkdisks
