// An ImageDisk (.IMD) floppy image: the header line and comment up to 1Ah,
// then per track its mode, cylinder, head, sector count and size code, the
// sector numbering map and the optional cylinder and head maps (the IDs of
// sectors that name another track), then a record per sector: normal,
// compressed to one byte, with a deleted-data or data-error mark, or
// unavailable. A deleted-data mark is read as data, as ImageDisk itself
// writes it back; a data error is a read error. Read as the disk it holds
// (track_image.h).
#pragma once

#include <cstdint>
#include <span>

#include "dos/host/drives/images/track_image.h"

namespace dos::images {

// Whether a file starting with these bytes is an ImageDisk image.
[[nodiscard]] bool is_imd(std::span<const std::uint8_t> start);
TrackImage::Built read_imd(std::span<const std::uint8_t> file);

}  // namespace dos::images
