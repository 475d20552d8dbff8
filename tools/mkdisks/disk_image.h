// 1.44 MB FAT12 images of the disks, for PC emulators, written with the
// kit's own FAT driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkdisks {

// Formats a fresh image (any old file of that name is replaced only once
// the new one is whole) and copies the named files of disk_dir onto it in
// the given order, which becomes the order of the image's root directory.
// Each file keeps its modification time.
void write_disk_image(const std::filesystem::path& image, const std::filesystem::path& disk_dir,
                      const std::vector<std::string>& names, const std::string& volume_label,
                      std::uint32_t serial);

}  // namespace mkdisks
