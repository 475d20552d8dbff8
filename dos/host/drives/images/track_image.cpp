#include "dos/host/drives/images/track_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

#include "dos/little_endian.h"

namespace dos::images {
namespace {

// The BPB's fields that place sectors end before this byte.
constexpr std::size_t BPB_END = 36;
// Sector numbers are bytes, and no floppy has more cylinders than this.
constexpr std::uint32_t LAST_NUMBER = 255;
constexpr std::uint32_t MOST_CYLINDERS = 256;

struct Layout {
    std::uint32_t sector_size = 0;
    std::uint32_t first = 1;  // the number of each track's first sector
    std::uint32_t sectors_per_track = 0;
    std::uint32_t heads = 0;
    std::uint32_t total = 0;  // sectors in the volume
};

std::string place(std::uint32_t cylinder, std::uint32_t head) {
    return "cylinder " + std::to_string(cylinder) + " head " + std::to_string(head);
}

// Whether the sector's ID is the track's own: a PC finds it only there.
bool where_dos_looks(const RecordedTrack& t, const RecordedSector& s) {
    return s.cylinder == t.cylinder && s.head == t.head;
}

// Its bytes, a filled sector spelled out; nothing for one without data.
std::optional<std::vector<std::uint8_t>> content(const RecordedSector& s,
                                                 std::span<const std::uint8_t> pool) {
    if (s.state == SectorState::FILLED) return std::vector<std::uint8_t>(s.size, s.fill);
    if (s.state != SectorState::DATA) return std::nullopt;
    const auto bytes = pool.subspan(s.data, s.size);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool same_sector(const RecordedSector& a, const RecordedSector& b, std::span<const std::uint8_t> pool) {
    if (a.size != b.size) return false;
    const auto x = content(a, pool), y = content(b, pool);
    return x && y ? *x == *y : !x && !y && a.state == b.state;
}

// The disk as its boot sector describes it, when that account is sound.
std::optional<Layout> from_boot_sector(std::span<const std::uint8_t> boot, std::uint32_t first) {
    if (boot.size() < BPB_END) return std::nullopt;
    Layout l;
    l.sector_size = load_le16(boot.subspan<11, 2>());
    l.first = first;
    l.sectors_per_track = load_le16(boot.subspan<24, 2>());
    l.heads = load_le16(boot.subspan<26, 2>());
    const std::uint16_t small_total = load_le16(boot.subspan<19, 2>());
    l.total = small_total != 0 ? small_total : load_le32(boot.subspan<32, 4>());
    const bool sound = l.sector_size == boot.size() && l.sectors_per_track >= 1 &&
                       first + l.sectors_per_track - 1 <= LAST_NUMBER && (l.heads == 1 || l.heads == 2) &&
                       l.total >= 1 && l.total <= MOST_CYLINDERS * l.heads * l.sectors_per_track;
    if (!sound) return std::nullopt;
    return l;
}

// Without one (a disk of DOS 1): the numbering most tracks show, counted
// from the first number; two heads when a track of the second holds sectors.
Layout from_tracks(const Recording& r, std::uint32_t sector_size, std::uint32_t first) {
    std::map<std::uint32_t, std::uint32_t> runs;  // sectors per track -> tracks showing it
    std::uint32_t cylinders = 0;
    Layout l;
    l.sector_size = sector_size;
    l.first = first;
    l.heads = 1;
    for (const RecordedTrack& t : r.tracks) {
        std::array<bool, LAST_NUMBER + 1> has{};
        for (const RecordedSector& s : t.sectors) {
            if (where_dos_looks(t, s) && s.size == sector_size) has[s.number] = true;
        }
        std::uint32_t run = 0;
        while (first + run <= LAST_NUMBER && has[first + run]) ++run;
        if (run == 0) continue;
        ++runs[run];
        cylinders = std::max<std::uint32_t>(cylinders, t.cylinder + 1u);
        if (t.head == 1) l.heads = 2;
    }
    for (const auto& [run, tracks] : runs) {
        if (l.sectors_per_track == 0 || tracks >= runs[l.sectors_per_track]) l.sectors_per_track = run;
    }
    l.total = cylinders * l.heads * l.sectors_per_track;
    return l;
}

}  // namespace

TrackImage::Built TrackImage::build(Recording recording, std::string_view format) {
    const std::string kind(format);
    const auto refused = [&](const std::string& why) { return Built{nullptr, kind + " image: " + why}; };
    const std::span<const std::uint8_t> pool(recording.pool);

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> tracks;
    bool any_sector = false;
    for (std::size_t i = 0; i < recording.tracks.size(); ++i) {
        const RecordedTrack& t = recording.tracks[i];
        if (!tracks.emplace(std::pair{t.cylinder, t.head}, i).second) {
            return {nullptr, "damaged " + kind + " image: track " + std::to_string(i + 1) + " repeats " +
                                 place(t.cylinder, t.head)};
        }
        any_sector = any_sector || !t.sectors.empty();
    }
    if (!any_sector) return {nullptr, "damaged " + kind + " image: it holds no sectors"};

    // The boot sector: the lowest number of cylinder 0, head 0.
    const RecordedSector* boot = nullptr;
    if (const auto zero = tracks.find({0, 0}); zero != tracks.end()) {
        const RecordedTrack& t = recording.tracks[zero->second];
        for (const RecordedSector& s : t.sectors) {
            if (where_dos_looks(t, s) && (boot == nullptr || s.number < boot->number)) boot = &s;
        }
    }
    if (boot == nullptr) return refused("the boot sector (cylinder 0, head 0) is not in the file");
    const std::optional<std::vector<std::uint8_t>> boot_bytes = content(*boot, pool);
    if (!boot_bytes) {
        return refused(
            "the boot sector (cylinder 0, head 0, sector " + std::to_string(boot->number) + ") is " +
            (boot->state == SectorState::BAD ? "recorded as unreadable" : "recorded without data"));
    }
    const std::optional<Layout> described = from_boot_sector(*boot_bytes, boot->number);
    const Layout l = described ? *described : from_tracks(recording, boot->size, boot->number);

    std::unique_ptr<TrackImage> image(new TrackImage());
    image->sector_size_ = l.sector_size;
    image->heads_ = l.heads;
    image->sectors_per_track_ = l.sectors_per_track;
    image->cylinders_ = (l.total + l.heads * l.sectors_per_track - 1) / (l.heads * l.sectors_per_track);
    image->slots_.resize(l.total);
    std::vector<const RecordedSector*> placed(l.total, nullptr);
    for (const RecordedTrack& t : recording.tracks) {
        for (const RecordedSector& s : t.sectors) {
            if (!where_dos_looks(t, s) || s.head >= l.heads || s.number < l.first ||
                s.number >= l.first + l.sectors_per_track) {
                continue;
            }
            const std::uint64_t lba =
                (std::uint64_t{s.cylinder} * l.heads + s.head) * l.sectors_per_track + (s.number - l.first);
            if (lba >= l.total) continue;  // past the volume: no file reads it
            const std::string at = place(t.cylinder, t.head);
            if (s.size != l.sector_size) {
                return refused(at + " holds sector " + std::to_string(s.number) + " of " +
                               std::to_string(s.size) + " bytes where the disk's sectors hold " +
                               std::to_string(l.sector_size));
            }
            if (const RecordedSector* earlier = placed[lba]) {
                if (!same_sector(*earlier, s, pool)) {
                    return refused(at + " holds two different sectors numbered " + std::to_string(s.number));
                }
                continue;
            }
            placed[lba] = &s;
            image->slots_[lba] = Slot{s.state, s.fill, s.data};
        }
    }
    image->pool_ = std::move(recording.pool);
    return {std::move(image), {}};
}

bool TrackImage::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = offset + done;
        const Slot& s = slots_[static_cast<std::size_t>(at / sector_size_)];
        const std::size_t in_sector = static_cast<std::size_t>(at % sector_size_);
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, sector_size_ - in_sector);
        if (s.state == SectorState::DATA) {
            std::memcpy(bytes.data() + done, pool_.data() + s.data + in_sector, n);
        } else if (s.state == SectorState::FILLED) {
            std::memset(bytes.data() + done, s.fill, n);
        } else {
            return false;  // unavailable or bad: a read error, never made-up data
        }
        done += n;
    }
    return true;
}

}  // namespace dos::images
