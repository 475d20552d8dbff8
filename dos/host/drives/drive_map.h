// The drive map: which host folders and disk images each DOS drive letter
// stands for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct MappedDrive {
    char letter;                 // 'A'..'Z'
    std::filesystem::path root;  // absolute, canonical: the disk in the drive at start
    // A disk with its write-protect tab set, whatever the host allows (a
    // drive on a read-only mount is one anyway).
    bool write_protected = false;
    // Every disk of the drive in the order given, root first: folders and
    // FAT image files.
    std::vector<std::filesystem::path> disks = {root};
};

// In the order the map lists them.
using DriveMap = std::vector<MappedDrive>;

struct DriveMapResult {
    std::optional<DriveMap> map;
    std::string error;  // one line, set when map is empty
};

// Parses "X=PATH;Y=PATH" (PATH absolute or relative to working_dir), where
// PATH is a folder or a FAT disk image, or a list of them separated by
// commas ("A=disk1.img,disk2.img"). An empty entry between semicolons is
// allowed; an entry without a letter, '=' or path, an empty path in a list
// of disks, a letter used twice, a path that does not exist or a file that
// is no FAT disk is not.
DriveMapResult parse_drive_map(std::string_view text, const std::filesystem::path& working_dir);

// The map a process runs with: DOSDRIVES, or "C=." when it is unset.
DriveMapResult drive_map_from_environment(const std::filesystem::path& working_dir);

}  // namespace dos
