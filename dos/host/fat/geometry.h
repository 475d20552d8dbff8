// Where the parts of a FAT12/FAT16 volume lie in its image: from the boot
// sector's BPB, from the first FAT partition of a hard-disk image's MBR,
// or, for old floppies without a BPB, from the media byte of the FAT. A
// volume must fit its room: a partition its entry's length (inside the
// image), a floppy the image; one whose boot sector claims more is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dos/host/fat/block_device.h"

namespace dos::fat {

struct Geometry {
    std::uint64_t volume_offset = 0;  // bytes from the start of the image
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint32_t reserved_sectors = 0;
    std::uint32_t fat_count = 0;
    std::uint32_t sectors_per_fat = 0;
    std::uint32_t root_entries = 0;
    std::uint32_t total_sectors = 0;
    std::uint8_t media = 0;
    int fat_bits = 0;  // 12 or 16
    // Data clusters, numbered 2 to cluster_count + 1.
    std::uint32_t cluster_count = 0;

    [[nodiscard]] std::uint64_t sector_offset(std::uint64_t sector) const {
        return volume_offset + sector * bytes_per_sector;
    }
    [[nodiscard]] std::uint64_t fat_offset(std::uint32_t copy) const {
        return sector_offset(reserved_sectors + std::uint64_t{copy} * sectors_per_fat);
    }
    [[nodiscard]] std::uint32_t root_sectors() const {
        return (root_entries * 32 + bytes_per_sector - 1) / bytes_per_sector;
    }
    [[nodiscard]] std::uint64_t root_offset() const {
        return sector_offset(reserved_sectors + std::uint64_t{fat_count} * sectors_per_fat);
    }
    [[nodiscard]] std::uint32_t first_data_sector() const {
        return reserved_sectors + fat_count * sectors_per_fat + root_sectors();
    }
    [[nodiscard]] std::uint32_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    [[nodiscard]] std::uint64_t cluster_offset(std::uint32_t cluster) const {
        return sector_offset(first_data_sector() + std::uint64_t{cluster - 2} * sectors_per_cluster);
    }
};

struct GeometryResult {
    std::optional<Geometry> geometry;
    std::string error;  // why the image cannot be a FAT disk
};

GeometryResult read_geometry(BlockDevice& device);

// Whether the device begins as a FAT disk of some kind would, sound or
// not: a boot sector with its jump, a partition table ending its sector in
// 55AAh, or a disk of DOS 1 whose FAT starts with a media byte and FFh FFh.
// A device too short to tell counts as one (read_geometry says why not).
[[nodiscard]] bool begins_like_a_disk(BlockDevice& device);

}  // namespace dos::fat
