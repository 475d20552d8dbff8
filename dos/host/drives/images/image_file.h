// The device behind an image file, known by what the file holds, never by
// its name: an ImageDisk ("IMD "), TeleDisk ("TD", "td") or CopyQM ("CQ",
// 14h) image read whole (always write-protected), or else the file
// itself, a raw image.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "dos/host/fat/block_device.h"

namespace dos::images {

// Nothing, and one line in error, when the file cannot be opened or its
// content is no readable image.
std::unique_ptr<fat::BlockDevice> open_image_device(const std::filesystem::path& path, std::string& error,
                                                    bool read_only);

}  // namespace dos::images
