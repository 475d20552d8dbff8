#include "dos/host/drives/images/imd_image.h"

#include <algorithm>
#include <array>
#include <string>

#include "dos/host/drives/images/byte_reader.h"

namespace dos::images {
namespace {

constexpr std::array<std::uint8_t, 4> SIGNATURE = {'I', 'M', 'D', ' '};
constexpr std::uint8_t HEADER_END = 0x1A;
constexpr std::uint8_t LAST_MODE = 5;  // 500, 300, 250 kbps, FM then MFM
constexpr std::uint8_t HAS_CYLINDER_MAP = 0x80;
constexpr std::uint8_t HAS_HEAD_MAP = 0x40;
constexpr std::uint8_t HEAD_BITS = 0x3F;
constexpr std::uint8_t LARGEST_SIZE_CODE = 6;  // 128 << 6 = 8192 bytes

// Sector record types: 0 unavailable, then in pairs (whole, compressed)
// normal, deleted-data, data error, deleted-data with data error.
constexpr std::uint8_t UNAVAILABLE = 0;
constexpr std::uint8_t LAST_RECORD = 8;
constexpr std::uint8_t FIRST_ERROR_RECORD = 5;

TrackImage::Built damaged(const std::string& why) { return {nullptr, "damaged ImageDisk image: " + why}; }

}  // namespace

bool is_imd(std::span<const std::uint8_t> start) {
    return start.size() >= SIGNATURE.size() && std::equal(SIGNATURE.begin(), SIGNATURE.end(), start.begin());
}

TrackImage::Built read_imd(std::span<const std::uint8_t> file) {
    if (!is_imd(file)) return {nullptr, "not an ImageDisk image"};
    const auto header_end = std::find(file.begin(), file.end(), HEADER_END);
    if (header_end == file.end()) return damaged("its header has no end (1Ah)");

    Recording recording;
    ByteReader in(file, static_cast<std::size_t>(header_end - file.begin()) + 1);
    while (!in.done()) {
        const std::string track = "track " + std::to_string(recording.tracks.size() + 1);
        const auto head = in.take(5);
        if (!head) return damaged(track + " is cut short");
        const std::uint8_t mode = (*head)[0], flags = (*head)[2], count = (*head)[3], size_code = (*head)[4];
        RecordedTrack t;
        t.cylinder = (*head)[1];
        t.head = flags & HEAD_BITS;
        if (mode > LAST_MODE) return damaged(track + " has an unknown mode, " + std::to_string(mode));
        if (t.head > 1)
            return damaged(track + " has head " + std::to_string(t.head) + " of a floppy's 0 and 1");
        if (size_code > LARGEST_SIZE_CODE)
            return damaged(track + " has an unknown sector size code, " + std::to_string(size_code));

        const auto numbers = in.take(count);
        const auto cylinders = (flags & HAS_CYLINDER_MAP) != 0 ? in.take(count) : numbers;
        const auto heads = (flags & HAS_HEAD_MAP) != 0 ? in.take(count) : numbers;
        if (!numbers || !cylinders || !heads) return damaged(track + " is cut short in its sector maps");
        for (std::size_t i = 0; i < count; ++i) {
            RecordedSector s;
            s.cylinder = (flags & HAS_CYLINDER_MAP) != 0 ? (*cylinders)[i] : t.cylinder;
            s.head = (flags & HAS_HEAD_MAP) != 0 ? (*heads)[i] : t.head;
            s.number = (*numbers)[i];
            s.size = 128u << size_code;
            const auto type = in.take(1);
            if (!type) return damaged(track + " is cut short in its sectors");
            const std::uint8_t kind = (*type)[0];
            if (kind > LAST_RECORD)
                return damaged(track + " has a sector record of unknown type " + std::to_string(kind));
            if (kind != UNAVAILABLE) {
                const bool compressed = kind % 2 == 0;
                const auto bytes = in.take(compressed ? 1 : s.size);
                if (!bytes) return damaged(track + " is cut short in its sectors");
                if (kind >= FIRST_ERROR_RECORD) {
                    s.state = SectorState::BAD;
                } else if (compressed) {
                    s.state = SectorState::FILLED;
                    s.fill = (*bytes)[0];
                } else {
                    s.state = SectorState::DATA;
                    s.data = static_cast<std::uint32_t>(recording.pool.size());
                    recording.pool.insert(recording.pool.end(), bytes->begin(), bytes->end());
                }
            }
            t.sectors.push_back(s);
        }
        recording.tracks.push_back(std::move(t));
    }
    return TrackImage::build(std::move(recording), "ImageDisk");
}

}  // namespace dos::images
