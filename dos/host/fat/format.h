// Blank FAT12 floppy images, as a format program leaves them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dos::fat {

struct FloppyFormat {
    std::uint32_t total_sectors;
    std::uint32_t sectors_per_cluster;
    std::uint32_t sectors_per_fat;
    std::uint32_t root_entries;
    std::uint8_t media;
    std::uint16_t sectors_per_track;
    std::uint16_t heads;
};

inline constexpr FloppyFormat FORMAT_360K{720, 2, 2, 112, 0xFD, 9, 2};
inline constexpr FloppyFormat FORMAT_720K{1440, 2, 3, 112, 0xF9, 9, 2};
inline constexpr FloppyFormat FORMAT_1200K{2400, 1, 7, 224, 0xF9, 15, 2};
inline constexpr FloppyFormat FORMAT_1440K{2880, 1, 9, 224, 0xF0, 18, 2};
inline constexpr FloppyFormat FORMAT_2880K{5760, 2, 9, 240, 0xF0, 36, 2};

// The whole image: boot sector with its BPB and serial number, two empty
// FATs, and a root directory holding the volume label when one is given
// (upper case, at most 11 characters), stamped with the DOS time and date
// words given. Nothing else varies: the same arguments, the same bytes.
std::vector<std::uint8_t> format_floppy(const FloppyFormat& format, std::string_view label,
                                        std::uint32_t serial, std::uint16_t label_time = 0,
                                        std::uint16_t label_date = 0);

}  // namespace dos::fat
