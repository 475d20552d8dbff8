// What mkdisks verify found of one file of a disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/mkdisks/file_hashes.h"

namespace mkdisks {

// File verdicts beside the checker's own ("OK", "FAIL (...)").
inline constexpr std::string_view NOT_IN_TABLE = "NOT IN TABLE";  // the disk's table lacks it
inline constexpr std::string_view NO_TABLE = "NO TABLE";          // the disk has no checker
inline constexpr std::string_view THE_CHECKER = "CHECKER";        // DISKCHEK.EXE itself

struct FileCheck {
    std::string path;  // DOS path on A:
    std::optional<std::uint32_t> size;
    std::optional<std::uint16_t> expected;  // the table's sum
    std::optional<std::uint16_t> sum;       // the file's, as the checker sums it
    std::optional<FileHashes> hashes;
    std::string_view verdict;

    // A listed file that is not OK, or any file that cannot be read.
    [[nodiscard]] bool failed() const { return verdict.starts_with("FAIL"); }
};

}  // namespace mkdisks
