// The 32-byte directory entry of a FAT disk and the 11-byte names it holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/search_pattern.h"

namespace dos::fat {

constexpr std::size_t ENTRY_BYTES = 32;
constexpr std::uint8_t ATTR_LONG_NAME_PART = 0x0F;  // pieces of long names, never a DOS file
constexpr std::uint8_t END_OF_DIRECTORY = 0x00;
constexpr std::uint8_t DELETED_MARK = 0xE5;
constexpr std::uint8_t STORED_E5 = 0x05;  // a name starting with E5h is stored with 05h

using RawName = FcbName;  // the 11 characters, blank-padded

// "NAME.EXT" (upper case, 8.3, characters DOS allows) as the directory
// stores it; nothing for a name DOS could not hold.
std::optional<RawName> raw_name_of(std::string_view name);

// The checksum of an 8.3 name that the pieces of its long name carry.
std::uint8_t long_name_checksum(const RawName& raw);

// In a piece of a long name: the byte of its checksum, and the mark of the
// piece stored first (the last of the name).
constexpr std::size_t LONG_NAME_CHECKSUM_AT = 13;
constexpr std::uint8_t LONG_NAME_FIRST_STORED = 0x40;

struct DirEntry {
    RawName raw{};
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t first_cluster = 0;
    std::uint32_t size = 0;

    // The volume label (a directory with the label bit is not one).
    [[nodiscard]] bool is_label() const;

    // "NAME.EXT", "." and ".." as DOS lists them; a volume label's eleven
    // characters without trailing blanks.
    [[nodiscard]] std::string name() const;

    static DirEntry decode(std::span<const std::uint8_t, ENTRY_BYTES> bytes);
    // Into bytes, keeping the bytes DOS 5 leaves alone.
    void encode(std::span<std::uint8_t, ENTRY_BYTES> bytes) const;
};

}  // namespace dos::fat
