// What an image's FAT volume holds beside its files: a hash of its sectors
// in order, the same whatever container holds them (a raw image, an
// ImageDisk file leaving out or compressing sectors, ...), and its labels.
// Any image the host machine mounts is read, through the same readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/mkdisks/file_hashes.h"

namespace mkdisks {

struct VolumeFacts {
    bool read = false;         // an image whose volume was found
    std::uint64_t offset = 0;  // where it begins in the image (a partition's start)
    std::uint64_t size = 0;    // its sectors' bytes
    std::uint64_t unreadable_sectors = 0;
    std::optional<FileHashes> hashes;  // of every sector in order; none when one cannot be read
    // Blanks at the end left off; none where the disk has none. The boot
    // sector's is its extended parameter block's ("NO NAME" as written).
    std::optional<std::string> boot_label;
    std::optional<std::string> root_label;
};

// Nothing read (read false) for a file that holds no FAT volume.
VolumeFacts read_volume(const std::filesystem::path& image);

// The two labels as one ("KORDISK1"), or nothing when the disk has none;
// "NO NAME" in the boot sector is none.
std::optional<std::string> volume_label(const VolumeFacts& volume);

// Whether two labels name the same disk: DOS keeps labels in upper case,
// so letters are compared without regard to it.
bool same_label(std::string_view a, std::string_view b);

}  // namespace mkdisks
