// A host check of one disk without a PC: a folder or any image the host
// machine mounts, checked against the table its DISKCHEK.EXE carries by the
// checker's own verify stage, every other file on it listed, each with its
// size and hashes, and the files of its root kept as DOS gives them, for
// the installer's run over the set. What cannot be checked is a verdict
// with a reason, never an exception.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/file_check.h"
#include "tools/mkdisks/file_hashes.h"
#include "tools/mkdisks/volume_check.h"

namespace mkdisks {

// Disk verdicts.
inline constexpr std::string_view DISK_OK = "OK";
inline constexpr std::string_view DISK_FAIL = "FAIL";
inline constexpr std::string_view DISK_NO_TABLE = "NO TABLE";

// A file of the disk's root as DOS lists and reads it.
struct RootFile {
    std::string name;  // "KORVAL.1"
    std::uint8_t attributes = 0;
    std::vector<std::uint8_t> bytes;  // all of it, or what came before a read failed
    // The DOS error of the read that failed; the file ends unread there.
    std::optional<std::uint16_t> read_error;
};

struct DiskCheck {
    std::filesystem::path disk;  // as given
    std::string_view verdict = DISK_FAIL;
    std::string reason;   // plain words, host text; empty when OK
    std::string label;    // the table's, when it has one
    std::string printed;  // the checker's own output, as host text
    std::optional<std::uint64_t> image_size;  // an image file's own size and hashes
    std::optional<FileHashes> image_hashes;
    VolumeFacts volume;  // an image's volume: its sectors and labels
    std::vector<std::string> notes;  // host text: labels that differ
    std::vector<FileCheck> files;  // the table's order, then the others in the disk's
    std::vector<RootFile> root;    // every file of the root, in the disk's order

    [[nodiscard]] bool failed() const { return verdict == DISK_FAIL; }
    // The file at a DOS path given in upper case, as the table or the disk
    // wrote it.
    [[nodiscard]] const FileCheck* file(std::string_view path) const;
};

DiskCheck check_disk(const std::filesystem::path& disk);

}  // namespace mkdisks
