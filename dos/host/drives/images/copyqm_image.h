// A CopyQM (.CQM) floppy image: a 133-byte header whose bytes sum to zero
// ("CQ" and 14h, then the disk's BPB as CopyQM saw it: bytes per sector
// at 3, sectors per track at 10h, heads at 12h; a description, whether
// the copy was blind, the density, the cylinders used and the cylinders
// in all at 5Ah and 5Bh, a CRC of the data at 5Ch, a volume label, a
// date, the comment's length at 6Fh and the first sector's number less
// one at 71h), the comment, then the sectors of the cylinders used, in
// cylinder, head and sector order, run-length coded: a 16-bit count, then
// that many bytes as they are, or, for a negative count, one byte that
// many times. The CRC is taken over the data as it expands; a CRC of 0
// (old CopyQM) is not checked. The cylinders after those used are not in
// the file: their sectors are read errors of the files they would hold.
// Damage is one line. Read as the disk it holds (track_image.h).
#pragma once

#include <cstdint>
#include <span>

#include "dos/host/drives/images/track_image.h"

namespace dos::images {

// Whether a file starting with these bytes is a CopyQM image.
[[nodiscard]] bool is_copyqm(std::span<const std::uint8_t> start);
TrackImage::Built read_copyqm(std::span<const std::uint8_t> file);

// CopyQM's CRC: CRC-32's reflected table step from 0, but with the table
// index cut to its low six bits, as CopyQM computes it.
[[nodiscard]] std::uint32_t copyqm_crc(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace dos::images
