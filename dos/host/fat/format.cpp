#include "dos/host/fat/format.h"

#include <algorithm>
#include <cstring>

#include "dos/host/fat/dir_entry.h"
#include "dos/machine.h"

namespace dos::fat {
namespace {

constexpr std::uint32_t SECTOR = 512;

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> format_floppy(const FloppyFormat& f, std::string_view label, std::uint32_t serial,
                                        std::uint16_t label_time, std::uint16_t label_date) {
    std::vector<std::uint8_t> image(std::size_t{f.total_sectors} * SECTOR, 0);
    std::uint8_t* boot = image.data();
    boot[0] = 0xEB;  // jump over the BPB to the code at 3Eh
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(boot + 3, "KORVALKT", 8);
    put16(boot + 11, SECTOR);
    boot[13] = static_cast<std::uint8_t>(f.sectors_per_cluster);
    put16(boot + 14, 1);  // reserved sectors: the boot sector
    boot[16] = 2;
    put16(boot + 17, f.root_entries);
    put16(boot + 19, f.total_sectors);
    boot[21] = f.media;
    put16(boot + 22, f.sectors_per_fat);
    put16(boot + 24, f.sectors_per_track);
    put16(boot + 26, f.heads);
    boot[38] = 0x29;  // the extended BPB follows
    put32(boot + 39, serial);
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
