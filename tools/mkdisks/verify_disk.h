// A host check of one disk without a PC: a folder or an image, checked
// against the table its DISKCHEK.EXE carries with the checker's own sum and
// verdicts, every other file on it listed, each with its size and hashes.
// What cannot be checked is a verdict with a reason, never an exception.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/file_hashes.h"

namespace mkdisks {

// File verdicts beside the checker's own ("OK", "FAIL (...)").
inline constexpr std::string_view NOT_IN_TABLE = "NOT IN TABLE";  // the disk's table lacks it
inline constexpr std::string_view NO_TABLE = "NO TABLE";          // the disk has no checker
inline constexpr std::string_view THE_CHECKER = "CHECKER";        // DISKCHEK.EXE itself

// Disk verdicts.
inline constexpr std::string_view DISK_OK = "OK";
inline constexpr std::string_view DISK_FAIL = "FAIL";
inline constexpr std::string_view DISK_NO_TABLE = "NO TABLE";

struct FileCheck {
    std::string path;  // DOS path on A:
    std::optional<std::uint32_t> size;
    std::optional<std::uint16_t> expected;  // the table's sum
    std::optional<std::uint16_t> actual;    // the checker's sum of the file
    std::optional<FileHashes> hashes;
    std::string_view verdict;

    // A file that a table lists and that is not OK, or one that cannot be
    // read at all.
    [[nodiscard]] bool failed() const;
};

struct DiskCheck {
    std::filesystem::path disk;  // as given
    std::string_view verdict = DISK_FAIL;
    std::string reason;       // plain words; empty when OK
    std::string label;        // the table's, when it has one
    std::string printed;      // the checker's own output
    std::optional<std::uint64_t> image_size;  // an image file's own size and hashes
    std::optional<FileHashes> image_hashes;
    std::vector<FileCheck> files;  // the table's order, then the others in the disk's
    // Whole contents of the files asked for (by DOS path) that could be read.
    std::map<std::string, std::vector<std::uint8_t>> kept;

    [[nodiscard]] bool failed() const { return verdict == DISK_FAIL; }
    [[nodiscard]] const FileCheck* file(std::string_view path) const;
};

// keep: DOS paths whose bytes the caller wants (the set check's files).
DiskCheck check_disk(const std::filesystem::path& disk, const std::vector<std::string>& keep);

}  // namespace mkdisks
