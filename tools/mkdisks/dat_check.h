// A set held against a DAT: every entry of the DAT found on a disk given,
// with its size and hashes, and every file of those disks that no entry
// names. Entries are matched by name: "diskN\PATH" a file of the set's
// disk N (found on any disk that holds PATH), "diskN.img" disk N's volume
// (its sectors as a raw image holds them), any other name without a folder
// an image file as it was given when the DAT was made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/dat_reader.h"
#include "tools/mkdisks/file_hashes.h"
#include "tools/mkdisks/verify_disk.h"

namespace mkdisks {

// Entry verdicts.
inline constexpr std::string_view DAT_OK = "OK";
inline constexpr std::string_view DAT_MISSING = "MISSING";
inline constexpr std::string_view DAT_CHANGED = "CHANGED";
inline constexpr std::string_view DAT_EXTRA = "EXTRA";
// Entries that fail nothing: an image file the DAT lists that none given
// is, while every volume the DAT lists matches (another dump of the same
// disks); a volume of a disk given as a folder, which has no sectors.
inline constexpr std::string_view DAT_OTHER_DUMP = "OTHER DUMP";
inline constexpr std::string_view DAT_NO_VOLUME = "NO VOLUME";

// What a disk given holds where an entry points.
struct DatFound {
    std::filesystem::path disk;  // as given
    std::string what;            // a DOS path, or "image" or "volume"
    std::uint64_t size = 0;
    std::optional<FileHashes> hashes;
};

struct DatEntryCheck {
    std::string name;      // the DAT's, UTF-8; for an extra file the name it would have
    DatRom expected;       // empty for an extra file
    std::string_view verdict;
    std::optional<DatFound> found;

    [[nodiscard]] bool failed() const {
        return verdict != DAT_OK && verdict != DAT_OTHER_DUMP && verdict != DAT_NO_VOLUME;
    }
};

struct DatCheck {
    std::filesystem::path file;
    std::vector<DatEntryCheck> entries;  // the DAT's order, then the extra files

    [[nodiscard]] bool matches() const;
};

// The name a file or an image of the set's disk `number` has in a DAT.
std::string dat_file_name(std::size_t number, std::string_view dos_path);
std::string dat_volume_name(std::size_t number);
// An image file given in a form other than the raw volume: its own name.
std::string dat_image_name(const std::filesystem::path& image);

// disks as given; order as report_order gives it, whose Nth disk is diskN.
DatCheck check_against_dat(const Dat& dat, const std::filesystem::path& file, const std::vector<DiskCheck>& disks,
                           const std::vector<std::size_t>& order);

}  // namespace mkdisks
