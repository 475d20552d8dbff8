#include "tools/mkdisks/volume_check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/geometry.h"
#include "dos/host/fat/volume.h"

namespace mkdisks {

namespace {

// The extended parameter block of a FAT12/16 boot sector: its signature,
// and the label behind the serial number.
constexpr std::size_t EXTENDED_SIGNATURE_AT = 38;
constexpr std::uint8_t EXTENDED_SIGNATURE = 0x29;
constexpr std::size_t BOOT_LABEL_AT = 43;
constexpr std::size_t LABEL_SIZE = 11;
constexpr std::string_view NO_NAME = "NO NAME";

constexpr std::uint32_t SECTORS_A_READ = 64;

std::string without_trailing_blanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Every sector in order into the hash; one that cannot be read is counted
// and no hash is given.
void hash_sectors(dos::fat::BlockDevice& device, const dos::fat::Geometry& g, VolumeFacts& facts) {
    const std::uint32_t bps = g.bytes_per_sector;
    std::vector<std::uint8_t> chunk(std::size_t{bps} * SECTORS_A_READ);
    HashRun hashes;
    for (std::uint64_t sector = 0; sector < g.total_sectors;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(SECTORS_A_READ, g.total_sectors - sector));
        const std::span<std::uint8_t> bytes(chunk.data(), std::size_t{n} * bps);
        if (device.read(g.sector_offset(sector), bytes)) {
            hashes.add(bytes);
        } else {
            // Sector by sector, to count the ones that fail.
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::span<std::uint8_t> one = bytes.subspan(std::size_t{i} * bps, bps);
                if (device.read(g.sector_offset(sector + i), one)) {
                    hashes.add(one);
                } else {
                    ++facts.unreadable_sectors;
                }
            }
        }
        sector += n;
    }
    if (facts.unreadable_sectors == 0) facts.hashes = hashes.finish();
}

std::optional<std::string> boot_label(dos::fat::BlockDevice& device, const dos::fat::Geometry& g) {
    std::array<std::uint8_t, BOOT_LABEL_AT + LABEL_SIZE> head{};
    if (g.bytes_per_sector < head.size() || !device.read(g.volume_offset, head)) return std::nullopt;
    if (head[EXTENDED_SIGNATURE_AT] != EXTENDED_SIGNATURE) return std::nullopt;
    return without_trailing_blanks(std::string(head.begin() + BOOT_LABEL_AT, head.end()));
}

std::optional<std::string> root_label(dos::fat::Volume& volume) {
    const auto entries = volume.list(dos::fat::Dir{});
    if (!entries.ok()) return std::nullopt;
    for (const dos::fat::Entry& e : entries.value) {
        if (e.entry.is_label()) return e.entry.name();
    }
    return std::nullopt;
}

}  // namespace

VolumeFacts read_volume(const std::filesystem::path& image) {
    VolumeFacts facts;
    std::string error;
    std::unique_ptr<dos::fat::BlockDevice> device = dos::images::open_image_device(image, error, true);
    if (!device) return facts;
    const dos::fat::GeometryResult found = dos::fat::read_geometry(*device);
    if (!found.geometry) return facts;
    const dos::fat::Geometry& g = *found.geometry;
    facts.read = true;
    facts.offset = g.volume_offset;
    facts.size = std::uint64_t{g.total_sectors} * g.bytes_per_sector;
    hash_sectors(*device, g, facts);
    facts.boot_label = boot_label(*device, g);
    dos::fat::Volume::Mounted mounted = dos::fat::Volume::mount(std::move(device));
    if (mounted.volume) facts.root_label = root_label(*mounted.volume);
    return facts;
}

std::optional<std::string> volume_label(const VolumeFacts& volume) {
    if (volume.root_label && !volume.root_label->empty()) return volume.root_label;
    if (volume.boot_label && !volume.boot_label->empty() && *volume.boot_label != NO_NAME) return volume.boot_label;
    return std::nullopt;
}

bool same_label(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return dos::ascii_upper(x) == dos::ascii_upper(y);
           });
}

}  // namespace mkdisks
