#include "dos/host/fat/format.h"

#include <algorithm>
#include <cstring>

#include "dos/host/fat/dir_entry.h"
#include "dos/little_endian.h"
#include "dos/machine.h"

namespace dos::fat {
namespace {

constexpr std::uint16_t SECTOR = 512;

}  // namespace

std::vector<std::uint8_t> format_floppy(const FloppyFormat& f, std::string_view label, std::uint32_t serial,
                                        std::uint16_t label_time, std::uint16_t label_date) {
    std::vector<std::uint8_t> image(std::size_t{f.total_sectors} * SECTOR, 0);
    std::uint8_t* boot = image.data();
    const std::span<std::uint8_t, SECTOR> sector(boot, SECTOR);
    boot[0] = 0xEB;  // jump over the BPB to the code at 3Eh
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(boot + 3, "KORVALKT", 8);
    store_le16(sector.subspan<11, 2>(), SECTOR);
    boot[13] = static_cast<std::uint8_t>(f.sectors_per_cluster);
    store_le16(sector.subspan<14, 2>(), 1);  // reserved sectors: the boot sector
    boot[16] = 2;
    store_le16(sector.subspan<17, 2>(), static_cast<std::uint16_t>(f.root_entries));
    store_le16(sector.subspan<19, 2>(), static_cast<std::uint16_t>(f.total_sectors));
    boot[21] = f.media;
    store_le16(sector.subspan<22, 2>(), static_cast<std::uint16_t>(f.sectors_per_fat));
    store_le16(sector.subspan<24, 2>(), f.sectors_per_track);
    store_le16(sector.subspan<26, 2>(), f.heads);
    boot[38] = 0x29;  // the extended BPB follows
    store_le32(sector.subspan<39, 4>(), serial);
    char text[11];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, label.empty() ? "NO NAME" : label.data(),
                std::min<std::size_t>(label.empty() ? 7 : label.size(), 11));
    std::memcpy(boot + 43, text, 11);
    std::memcpy(boot + 54, "FAT12   ", 8);
    // Not a system disk: the code asks the BIOS to try the next boot device.
    boot[62] = 0xCD;
    boot[63] = 0x18;
    boot[510] = 0x55;
    boot[511] = 0xAA;

    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        std::uint8_t* fat = image.data() + (1 + copy * f.sectors_per_fat) * SECTOR;
        fat[0] = f.media;
        fat[1] = 0xFF;
        fat[2] = 0xFF;
    }
    if (!label.empty()) {
        DirEntry e;
        std::memcpy(e.raw.data(), text, 11);
        // E5h first would mark the entry deleted: it is stored as 05h.
        if (static_cast<unsigned char>(e.raw[0]) == DELETED_MARK) e.raw[0] = static_cast<char>(STORED_E5);
        e.attributes = ATTR_VOLUME_LABEL;
        e.time = label_time;
        e.date = label_date;
        e.encode(std::span<std::uint8_t, ENTRY_BYTES>(image.data() + (1 + 2 * f.sectors_per_fat) * SECTOR,
                                                      ENTRY_BYTES));
    }
    return image;
}

}  // namespace dos::fat
