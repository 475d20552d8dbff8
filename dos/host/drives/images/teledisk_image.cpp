#include "dos/host/drives/images/teledisk_image.h"

#include <array>
#include <string>
#include <vector>

#include "dos/host/drives/images/byte_reader.h"
#include "dos/host/drives/images/teledisk_lzhuf.h"
#include "dos/little_endian.h"

namespace dos::images {
namespace {

constexpr std::size_t HEADER_BYTES = 12;
constexpr std::size_t COMMENT_HEADER_BYTES = 10;
constexpr std::uint8_t HAS_COMMENT = 0x80;     // in the stepping byte
constexpr std::uint8_t SINGLE_DENSITY = 0x80;  // in a track's head byte
constexpr std::uint8_t END_OF_TRACKS = 0xFF;
constexpr std::uint8_t FIRST_ADVANCED_VERSION = 20;  // 2.0: LZHUF; 1.x had another scheme
// More than any floppy's image expands to.
constexpr std::size_t LARGEST_EXPANSION = 16u << 20;

// Sector flags.
constexpr std::uint8_t CRC_ERROR = 0x02;
constexpr std::uint8_t DELETED_DATA = 0x04;
constexpr std::uint8_t SKIPPED = 0x10;  // unallocated, left out
constexpr std::uint8_t NO_DATA = 0x20;  // an ID field without data
constexpr std::uint8_t NO_ID = 0x40;    // data without an ID field
// A sector of a size code above this never has a data block in the file.
constexpr std::uint8_t LARGEST_SIZE_CODE = 7;
constexpr std::uint8_t LARGEST_PATTERN_POWER = 13;  // 2^13 bytes: the largest sector

enum : std::uint8_t { RAW = 0, PATTERN = 1, RUNS = 2 };

TrackImage::Built damaged(const std::string& why) { return {nullptr, "damaged TeleDisk image: " + why}; }

// The CRC's step for each value of its top byte and the next byte.
constexpr std::array<std::uint16_t, 256> crc_table() {
    std::array<std::uint16_t, 256> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) {
        std::uint32_t crc = i << 8;
        for (int k = 0; k < 8; ++k) crc = (crc << 1) ^ ((crc & 0x8000) != 0 ? 0xA097 : 0);
        t[i] = static_cast<std::uint16_t>(crc);
    }
    return t;
}
constexpr std::array<std::uint16_t, 256> CRC_TABLE = crc_table();

// Expands a data block into the sector: empty when it fills it exactly,
// else what is wrong.
std::string unpack(std::uint8_t method, std::span<const std::uint8_t> block, std::span<std::uint8_t> sector) {
    ByteReader in(block);
    std::size_t filled = 0;
    const auto place = [&](std::span<const std::uint8_t> piece, std::size_t times) {
        if (piece.empty() || times > (sector.size() - filled) / piece.size()) return false;
        for (std::size_t t = 0; t < times; ++t, filled += piece.size()) {
            std::copy(piece.begin(), piece.end(), sector.begin() + static_cast<std::ptrdiff_t>(filled));
        }
        return true;
    };
    const std::string overrun = "its data overruns the sector";
    if (method == RAW) {
        if (block.size() != sector.size()) return "its data does not fill the sector";
        std::copy(block.begin(), block.end(), sector.begin());
        return {};
    }
    if (method != PATTERN && method != RUNS)
        return "its data has an unknown method, " + std::to_string(method);
    while (!in.done()) {
        if (method == PATTERN) {
            const auto entry = in.take(4);
            if (!entry) return "its data is cut short";
            if (!place(entry->subspan(2, 2), load_le16(entry->first<2>()))) return overrun;
            continue;
        }
        const auto head = in.take(2);
        if (!head) return "its data is cut short";
        const std::uint8_t power = (*head)[0], count = (*head)[1];
        if (power > LARGEST_PATTERN_POWER) return overrun;
        const auto piece = in.take(power == 0 ? count : std::size_t{1} << power);
        if (!piece) return "its data is cut short";
        if (count != 0 && !place(*piece, power == 0 ? 1 : count)) return overrun;
    }
    return filled == sector.size() ? std::string{} : "its data does not fill the sector";
}

}  // namespace

std::uint16_t teledisk_crc(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (const std::uint8_t b : bytes) crc = static_cast<std::uint16_t>(crc << 8 ^ CRC_TABLE[(crc >> 8) ^ b]);
    return crc;
}

bool is_teledisk(std::span<const std::uint8_t> start) {
    return start.size() >= 2 &&
           ((start[0] == 'T' && start[1] == 'D') || (start[0] == 't' && start[1] == 'd'));
}

TrackImage::Built read_teledisk(std::span<const std::uint8_t> file) {
    if (!is_teledisk(file)) return {nullptr, "not a TeleDisk image"};
    if (file.size() < HEADER_BYTES) return damaged("its header is cut short");
    const auto header = file.first<HEADER_BYTES>();
    if (teledisk_crc(header.first(10)) != load_le16(header.subspan<10, 2>())) {
        return damaged("its header's CRC does not match");
    }
    if (header[2] != 0) {
        return {nullptr, "TeleDisk image: file " + std::to_string(header[2] + 1) +
                             " of a set of several, of which only a whole image in one file is read"};
    }
    const bool advanced = header[0] == 't';
    if (advanced && header[4] < FIRST_ADVANCED_VERSION) {
        return {nullptr, "TeleDisk image of version " + std::to_string(header[4] / 10) + "." +
                             std::to_string(header[4] % 10) +
                             " with its old advanced compression, which is not read"};
    }
    std::vector<std::uint8_t> expanded;
    std::span<const std::uint8_t> body = file.subspan(HEADER_BYTES);
    if (advanced) {
        std::optional<std::vector<std::uint8_t>> out = lzhuf::expand(body, LARGEST_EXPANSION);
        if (!out) return damaged("its compressed data expands past any floppy's size");
        expanded = std::move(*out);
        body = expanded;
    }

    ByteReader in(body);
    if ((header[7] & HAS_COMMENT) != 0) {
        const auto comment = in.take(COMMENT_HEADER_BYTES);
        const auto text = comment ? in.take(load_le16(comment->subspan(2).first<2>())) : std::nullopt;
        if (!text) return damaged("its comment is cut short");
        if (teledisk_crc(*text, teledisk_crc(comment->subspan(2))) != load_le16(comment->first<2>())) {
            return damaged("its comment's CRC does not match");
        }
    }

    Recording recording;
    for (;;) {
        const std::string track = "track " + std::to_string(recording.tracks.size() + 1);
        const auto count = in.take(1);
        if (!count) return damaged("it ends before the mark of its last track");
        if ((*count)[0] == END_OF_TRACKS) break;
        const auto rest = in.take(3);
        if (!rest) return damaged(track + " is cut short");
        const std::uint8_t head_bytes[3] = {(*count)[0], (*rest)[0], (*rest)[1]};
        if ((teledisk_crc(head_bytes) & 0xFF) != (*rest)[2])
            return damaged(track + "'s header CRC does not match");
        RecordedTrack t;
        t.cylinder = (*rest)[0];
        t.head = (*rest)[1] & static_cast<std::uint8_t>(~SINGLE_DENSITY);
        if (t.head > 1)
            return damaged(track + " has head " + std::to_string(t.head) + " of a floppy's 0 and 1");
        for (std::size_t i = 0; i < (*count)[0]; ++i) {
            const auto id = in.take(6);
            if (!id) return damaged(track + " is cut short in its sectors");
            const std::uint8_t size_code = (*id)[3], flags = (*id)[4];
            RecordedSector s;
            s.cylinder = (*id)[0];
            s.head = (*id)[1];
            s.number = (*id)[2];
            s.size = size_code <= LARGEST_SIZE_CODE ? 128u << size_code : 0;
            const std::string sector = track + ", sector " + std::to_string(s.number) + ": ";
            if ((flags & (SKIPPED | NO_DATA)) == 0 && size_code <= LARGEST_SIZE_CODE) {
                const auto block_head = in.take(3);
                const std::size_t length = block_head ? load_le16(block_head->first<2>()) : 0;
                const auto block = length > 0 ? in.take(length - 1) : std::nullopt;
                if (!block) return damaged(sector + "its data is cut short");
                std::vector<std::uint8_t> bytes(s.size);
                if (const std::string why = unpack((*block_head)[2], *block, bytes); !why.empty()) {
                    return damaged(sector + why);
                }
                if ((teledisk_crc(bytes) & 0xFF) != (*id)[5])
                    return damaged(sector + "its data's CRC does not match");
                if ((flags & (CRC_ERROR | DELETED_DATA)) != 0) {
                    s.state = SectorState::BAD;
                } else {
                    s.state = SectorState::DATA;
                    s.data = static_cast<std::uint32_t>(recording.pool.size());
                    recording.pool.insert(recording.pool.end(), bytes.begin(), bytes.end());
                }
            }
            if ((flags & NO_ID) == 0) t.sectors.push_back(s);
        }
        recording.tracks.push_back(std::move(t));
    }
    return TrackImage::build(std::move(recording), "TeleDisk");
}

}  // namespace dos::images
