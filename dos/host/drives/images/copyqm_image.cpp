#include "dos/host/drives/images/copyqm_image.h"

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "dos/host/drives/images/byte_reader.h"
#include "dos/little_endian.h"

namespace dos::images {
namespace {

constexpr std::size_t HEADER_BYTES = 133;
// More than any floppy holds: a header claiming more is no floppy's.
constexpr std::uint64_t LARGEST_DISK = 16u << 20;

constexpr std::array<std::uint32_t, 64> crc_table() {
    std::array<std::uint32_t, 64> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<std::uint32_t, 64> CRC_TABLE = crc_table();

TrackImage::Built damaged(const std::string& why) { return {nullptr, "damaged CopyQM image: " + why}; }

}  // namespace

std::uint32_t copyqm_crc(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    for (const std::uint8_t b : bytes) crc = CRC_TABLE[(b ^ crc) & 0x3F] ^ (crc >> 8);
    return crc;
}

bool is_copyqm(std::span<const std::uint8_t> start) {
    return start.size() >= 3 && start[0] == 'C' && start[1] == 'Q' && start[2] == 0x14;
}

TrackImage::Built read_copyqm(std::span<const std::uint8_t> file) {
    if (!is_copyqm(file)) return {nullptr, "not a CopyQM image"};
    if (file.size() < HEADER_BYTES) return damaged("its header is cut short");
    const auto header = file.first<HEADER_BYTES>();
    if (std::accumulate(header.begin(), header.end(), 0u) % 256 != 0) {
        return damaged("its header's checksum does not match");
    }
    const std::uint32_t sector_size = load_le16(header.subspan<3, 2>());
    const std::uint32_t per_track = load_le16(header.subspan<0x10, 2>());
    const std::uint32_t heads = load_le16(header.subspan<0x12, 2>());
    const std::uint32_t used = header[0x5A], cylinders = header[0x5B];
    const std::uint32_t first = static_cast<std::uint8_t>(static_cast<std::int8_t>(header[0x71]) + 1);
    if (sector_size < 128 || sector_size > 8192 || (sector_size & (sector_size - 1)) != 0) {
        return damaged("it has sectors of " + std::to_string(sector_size) + " bytes");
    }
    if (per_track == 0 || first + per_track - 1 > 255 || heads == 0 || heads > 2 || used > cylinders) {
        return damaged("its header describes no floppy (" + std::to_string(cylinders) + " cylinders, " +
                       std::to_string(heads) + " heads, " + std::to_string(per_track) + " sectors a track)");
    }
    const std::uint64_t track_bytes = std::uint64_t{per_track} * sector_size;
    const std::uint64_t disk_bytes = track_bytes * heads * cylinders;
    if (disk_bytes > LARGEST_DISK) return damaged("its header describes a disk larger than any floppy");

    ByteReader in(file, HEADER_BYTES);
    if (!in.take(load_le16(header.subspan<0x6F, 2>()))) return damaged("its comment is cut short");
    std::vector<std::uint8_t> data;
    while (!in.done()) {
        const auto count = in.take(2);
        if (!count) return damaged("it ends inside a count");
        const auto n = static_cast<std::int16_t>(load_le16(count->first<2>()));
        const std::size_t length =
            n < 0 ? static_cast<std::size_t>(-std::int32_t{n}) : static_cast<std::size_t>(n);
        if (data.size() + length > disk_bytes) return damaged("its data runs past the end of the disk");
        const auto bytes = in.take(n < 0 ? 1 : length);
        if (!bytes) return damaged("its data is cut short");
        if (n < 0) {
            data.insert(data.end(), length, (*bytes)[0]);
        } else {
            data.insert(data.end(), bytes->begin(), bytes->end());
        }
    }
    if (data.size() < track_bytes * heads * used) return damaged("its data is cut short");
    const std::uint32_t crc = load_le32(header.subspan<0x5C, 4>());
    if (crc != 0 && copyqm_crc(data) != crc) return damaged("its data's CRC does not match");

    Recording recording;
    for (std::uint32_t at = 0, track = 0; at + track_bytes <= data.size();
         at += static_cast<std::uint32_t>(track_bytes), ++track) {
        RecordedTrack t;
        t.cylinder = static_cast<std::uint8_t>(track / heads);
        t.head = static_cast<std::uint8_t>(track % heads);
        for (std::uint32_t s = 0; s < per_track; ++s) {
            RecordedSector sector;
            sector.cylinder = t.cylinder;
            sector.head = t.head;
            sector.number = static_cast<std::uint8_t>(first + s);
            sector.size = sector_size;
            sector.state = SectorState::DATA;
            sector.data = at + s * sector_size;
            t.sectors.push_back(sector);
        }
        recording.tracks.push_back(std::move(t));
    }
    recording.pool = std::move(data);
    return TrackImage::build(std::move(recording), "CopyQM");
}

}  // namespace dos::images
