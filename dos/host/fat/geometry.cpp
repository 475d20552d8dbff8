#include "dos/host/fat/geometry.h"

#include <array>
#include <span>
#include <string>

#include "dos/little_endian.h"

namespace dos::fat {
namespace {

constexpr std::uint32_t SECTOR = 512;
// Below these counts of data clusters a volume is FAT12, then FAT16; more
// would be FAT32, which no DOS of this kit's time reads.
constexpr std::uint32_t FAT12_LIMIT = 4085;
constexpr std::uint32_t FAT16_LIMIT = 65525;

bool power_of_two(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// What a volume may fill: the whole image from its boot sector, or its
// partition (which must lie inside the image).
struct Room {
    std::uint64_t bytes = 0;
    bool partition = false;
};

// Checks and completes g; the empty text when it describes a usable volume
// that fits its room.
std::string complete(Geometry& g, Room room) {
    if (g.bytes_per_sector < 512 || g.bytes_per_sector > 4096 || !power_of_two(g.bytes_per_sector)) {
        return "bad sector size in the boot sector";
    }
    if (!power_of_two(g.sectors_per_cluster) || g.sectors_per_cluster > 128 || g.cluster_bytes() > 65536) {
        return "bad cluster size in the boot sector";
    }
    if (g.reserved_sectors == 0 || g.fat_count == 0 || g.fat_count > 4 || g.root_entries == 0) {
        return "bad layout in the boot sector";
    }
    if (g.sectors_per_fat == 0) return "not a FAT12 or FAT16 disk";
    if (g.media < 0xF0) return "bad media byte in the boot sector";
    if (g.total_sectors <= g.first_data_sector()) return "no data area on the disk";
    // Writing by a boot sector that claims more than the volume's room
    // would overwrite what lies beyond: another partition, or nothing.
    const std::uint64_t volume_bytes = std::uint64_t{g.total_sectors} * g.bytes_per_sector;
    if (room.partition && room.bytes < std::uint64_t{g.first_data_sector()} * g.bytes_per_sector) {
        return "the partition is too short for its own FAT area";
    }
    if (volume_bytes > room.bytes) {
        const std::string claim = "the boot sector claims " + std::to_string(g.total_sectors) + " sectors";
        const std::string room_sectors = std::to_string(room.bytes / g.bytes_per_sector);
        return room.partition ? claim + " but its partition holds " + room_sectors
                              : "the image is shorter than the disk it holds (" + claim + ", the image has " +
                                    room_sectors + ")";
    }
    const std::uint32_t clusters = (g.total_sectors - g.first_data_sector()) / g.sectors_per_cluster;
    if (clusters == 0) return "no data area on the disk";
    if (clusters >= FAT16_LIMIT) return "not a FAT12 or FAT16 disk (too many clusters)";
    g.fat_bits = clusters < FAT12_LIMIT ? 12 : 16;
    // A FAT too small for the data area: other systems refuse the disk, and
    // so do we rather than guess which clusters are in use.
    const std::uint64_t entries = std::uint64_t{g.sectors_per_fat} * g.bytes_per_sector * 8 / g.fat_bits;
    if (entries < std::uint64_t{clusters} + 2) {
        return "the FAT has room for " + std::to_string(entries < 2 ? 0 : entries - 2) +
               " clusters but the disk has " + std::to_string(clusters);
    }
    g.cluster_count = clusters;
    return {};
}

// The BPB of a boot sector at offset, or why it is none.
std::string from_bpb(const std::array<std::uint8_t, SECTOR>& s, std::uint64_t offset, Room room,
                     Geometry& g) {
    const std::span<const std::uint8_t, SECTOR> b(s);
    g = Geometry{};
    g.volume_offset = offset;
    g.bytes_per_sector = load_le16(b.subspan<11, 2>());
    g.sectors_per_cluster = s[13];
    g.reserved_sectors = load_le16(b.subspan<14, 2>());
    g.fat_count = s[16];
    g.root_entries = load_le16(b.subspan<17, 2>());
    const std::uint16_t small_total = load_le16(b.subspan<19, 2>());
    g.total_sectors = small_total != 0 ? small_total : load_le32(b.subspan<32, 4>());
    g.media = s[21];
    g.sectors_per_fat = load_le16(b.subspan<22, 2>());
    // FAT32 keeps its FAT's size in a field of its own and no root area.
    if (g.sectors_per_fat == 0 && g.root_entries == 0 && load_le32(b.subspan<36, 4>()) != 0) {
        return "a FAT32 disk, which DOS 5 cannot read";
    }
    return complete(g, room);
}

// Disks of DOS 1 carry no BPB: their kind is the FAT's first byte, and the
// image size tells 720 KB from 1.2 MB and 1.44 MB from 2.88 MB.
struct OldDisk {
    std::uint8_t media;
    std::uint32_t sectors, sectors_per_cluster, sectors_per_fat, root_entries;
};
constexpr std::array<OldDisk, 8> OLD_DISKS{{
    {0xFE, 320, 1, 1, 64},    // 160 KB
    {0xFC, 360, 1, 2, 64},    // 180 KB
    {0xFF, 640, 2, 1, 112},   // 320 KB
    {0xFD, 720, 2, 2, 112},   // 360 KB
    {0xF9, 1440, 2, 3, 112},  // 720 KB
    {0xF9, 2400, 1, 7, 224},  // 1.2 MB
    {0xF0, 2880, 1, 9, 224},  // 1.44 MB
    {0xF0, 5760, 2, 9, 240},  // 2.88 MB
}};

bool from_media_byte(BlockDevice& device, Geometry& g) {
    std::array<std::uint8_t, 3> fat{};
    if (!device.read(SECTOR, fat) || fat[1] != 0xFF || fat[2] != 0xFF) return false;
    for (const OldDisk& d : OLD_DISKS) {
        if (d.media != fat[0] || device.size() != std::uint64_t{d.sectors} * SECTOR) continue;
        g = Geometry{};
        g.bytes_per_sector = SECTOR;
        g.sectors_per_cluster = d.sectors_per_cluster;
        g.reserved_sectors = 1;
        g.fat_count = 2;
        g.sectors_per_fat = d.sectors_per_fat;
        g.root_entries = d.root_entries;
        g.total_sectors = d.sectors;
        g.media = d.media;
        return complete(g, Room{device.size(), false}).empty();
    }
    return false;
}

bool fat_partition_type(std::uint8_t type) {
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E;
}

bool fat32_partition_type(std::uint8_t type) { return type == 0x0B || type == 0x0C; }

// A partition table rather than a boot sector gone bad: every entry's boot
// flag is 00h or 80h and some entry is in use.
bool holds_partition_table(const std::array<std::uint8_t, SECTOR>& s) {
    if (s[510] != 0x55 || s[511] != 0xAA) return false;
    bool used = false;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* entry = &s[446 + 16 * i];
        if (entry[0] != 0x00 && entry[0] != 0x80) return false;
        used = used || entry[4] != 0;
    }
    return used;
}

}  // namespace

GeometryResult read_geometry(BlockDevice& device) {
    std::array<std::uint8_t, SECTOR> sector{};
    if (!device.read(0, sector)) return {std::nullopt, "the image is too short to be a disk"};
    Geometry g;
    const std::string bpb_error = from_bpb(sector, 0, Room{device.size(), false}, g);
    if (bpb_error.empty()) return {g, {}};
    // A sound boot sector that only claims more than the image holds is a
    // floppy cut short, whatever partition entry it carries (mformat
    // describes the disk itself in one).
    if (Geometry unbounded; from_bpb(sector, 0, Room{UINT64_MAX, false}, unbounded).empty()) {
        return {std::nullopt, bpb_error};
    }

    if (sector[510] == 0x55 && sector[511] == 0xAA) {
        // A hard disk: the first FAT partition of the table is the drive,
        // bounded by its entry, which must lie inside the image.
        for (int i = 0; i < 4; ++i) {
            const auto entry = std::span<const std::uint8_t>(sector).subspan(446 + 16 * i, 16);
            if (!fat_partition_type(entry[4])) continue;
            const std::uint64_t start = std::uint64_t{load_le32(entry.subspan<8, 4>())} * SECTOR;
            const std::uint64_t length = std::uint64_t{load_le32(entry.subspan<12, 4>())} * SECTOR;
            if (start == 0 || length == 0) return {std::nullopt, "the FAT partition's entry is empty"};
            if (start > device.size() || length > device.size() - start) {
                return {std::nullopt, "the FAT partition ends past the end of the image"};
            }
            std::array<std::uint8_t, SECTOR> boot{};
            if (!device.read(start, boot)) return {std::nullopt, "the FAT partition lies outside the image"};
            const std::string error = from_bpb(boot, start, Room{length, true}, g);
            if (!error.empty()) return {std::nullopt, "FAT partition: " + error};
            return {g, {}};
        }
    }
    if (from_media_byte(device, g)) return {g, {}};
    if (holds_partition_table(sector)) {
        for (int i = 0; i < 4; ++i) {
            if (fat32_partition_type(sector[446 + 16 * i + 4])) {
                return {std::nullopt, "its FAT partition is FAT32, which DOS 5 cannot read"};
            }
        }
        return {std::nullopt, "no FAT12 or FAT16 partition in the partition table"};
    }
    return {std::nullopt, bpb_error};
}

bool begins_like_a_disk(BlockDevice& device) {
    std::array<std::uint8_t, SECTOR + 3> start{};
    if (!device.read(0, start)) return true;
    return start[0] == 0xEB || start[0] == 0xE9 || (start[510] == 0x55 && start[511] == 0xAA) ||
           (start[SECTOR] >= 0xF0 && start[SECTOR + 1] == 0xFF && start[SECTOR + 2] == 0xFF);
}

}  // namespace dos::fat
