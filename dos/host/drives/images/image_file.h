// The device behind an image file, known by what the file holds, never by
// its name: an ImageDisk ("IMD "), TeleDisk ("TD", "td") or CopyQM ("CQ",
// 14h) image read whole (always write-protected), or else the file
// itself, a raw image.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/volume.h"

namespace dos::images {

// Nothing, and one line in error, when the file cannot be opened or its
// content is no readable image.
std::unique_ptr<fat::BlockDevice> open_image_device(const std::filesystem::path& path, std::string& error,
                                                    bool read_only);

// The FAT volume of an image file, or one line saying why there is none;
// a file that is no disk image of any kind says what was looked for.
fat::Volume::Mounted open_volume(const std::filesystem::path& path, bool read_only);

}  // namespace dos::images
