// 1.44 MB FAT12 images of the disks, for PC emulators, made with the kit's
// own FAT driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/host/fat/volume.h"
#include "tools/mkdisks/disk_set.h"

namespace mkdisks {

// A fresh image holding the files in the given order, which becomes the
// order of its root directory and of their clusters; they and the label
// carry the stamp. Nothing of the host goes in: the same files, label,
// serial and stamp make the same image.
std::vector<std::uint8_t> make_disk_image(const std::vector<SetFile>& files, const std::string& volume_label,
                                          std::uint32_t serial, dos::fat::Stamp stamp);

}  // namespace mkdisks
