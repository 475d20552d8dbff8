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

#include "tools/mkdisks/file_check.h"
#include "tools/mkdisks/file_hashes.h"

namespace mkdisks {

// Disk verdicts.
inline constexpr std::string_view DISK_OK = "OK";
inline constexpr std::string_view DISK_FAIL = "FAIL";
inline constexpr std::string_view DISK_NO_TABLE = "NO TABLE";

struct DiskCheck {
    std::filesystem::path disk;  // as given
    std::string_view verdict = DISK_FAIL;
    std::string reason;       // plain words; empty when OK
    std::string label;        // the table's, when it has one
    std::string printed;      // the checker's own output
    std::optional<std::uint64_t> image_size;  // an image file's own size and hashes
    std::optional<FileHashes> image_hashes;
    std::vector<FileCheck> files;  // the table's order, then the others in the disk's
    // Whole contents of the files asked for that could be read, by DOS path
    // in upper case.
    std::map<std::string, std::vector<std::uint8_t>> kept;

    [[nodiscard]] bool failed() const { return verdict == DISK_FAIL; }
    // The file at a DOS path given in upper case, as the table or the disk
    // wrote it.
    [[nodiscard]] const FileCheck* file(std::string_view path) const;
};

// keep: DOS paths, in upper case, whose bytes the caller wants (the set
// check's files).
DiskCheck check_disk(const std::filesystem::path& disk, const std::vector<std::string>& keep);

}  // namespace mkdisks
