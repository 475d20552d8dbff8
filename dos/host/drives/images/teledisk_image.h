// A TeleDisk (.TD0) floppy image. Its 12-byte header: "TD" (or "td" when
// the rest is one stream of advanced compression, teledisk_lzhuf.h), the
// volume's number in a multi-file set, a set check, TeleDisk's version (in
// tenths), data rate, drive type, stepping (bit 7: a comment block
// follows), a DOS-allocation flag, the sides and a CRC of the ten bytes
// before it. The comment block: a CRC, its length, the date and time it
// was made, then NUL-separated lines. Then per track: its sector count
// (FFh ends the image), cylinder, head (bit 7: single density) and the low
// byte of a CRC of those three; per sector: its ID (cylinder, head,
// number, size code), flags and the low byte of the CRC of its data; then,
// unless the flags say there is none (10h: left out as unallocated, 20h: no
// data field), a data block: its length, its method and the data, stored
// whole, as repeated two-byte patterns (a 16-bit count and the pair, until
// the sector is full) or in runs (a literal run: 0, then a count and that
// many bytes; a repeated block: n, a count and 2^n bytes). Every CRC is
// CRC-16 of polynomial A097h from 0, most significant bit first.
//
// Damage (a CRC that does not match, a file cut short, data that does not
// fill its sector or overruns it) is one line. A sector marked as read
// with a CRC error or with a deleted-data mark, or without data, is a read
// error of the file it belongs to; a sector recorded without an ID field
// is not on the disk DOS sees. Files of TeleDisk 1.x with advanced
// compression use an older scheme and are refused by name, as are later
// files of a multi-file set. Read as the disk it holds (track_image.h).
#pragma once

#include <cstdint>
#include <span>

#include "dos/host/drives/images/track_image.h"

namespace dos::images {

// Whether a file starting with these bytes is a TeleDisk image.
[[nodiscard]] bool is_teledisk(std::span<const std::uint8_t> start);
TrackImage::Built read_teledisk(std::span<const std::uint8_t> file);

// TeleDisk's CRC-16 (polynomial A097h, from 0, most significant bit first).
[[nodiscard]] std::uint16_t teledisk_crc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

}  // namespace dos::images
