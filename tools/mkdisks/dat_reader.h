// A Logiqx-style XML DAT, as ROM managers read them: the header's name and
// every <rom> of every <game>, with the attributes a check compares. The
// file must be well-formed XML whose root element is <datafile>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mkdisks {

struct DatRom {
    std::string name;  // UTF-8, as the DAT gives it
    std::optional<std::uint64_t> size;
    std::string crc32;  // lower-case hexadecimal; empty when the DAT gives none
    std::string sha1;
};

struct Dat {
    std::string name;  // the header's, when it has one
    std::vector<DatRom> roms;
};

// Throws Error, one line, with the status of a command line that cannot be
// followed: the file cannot be read, is not well-formed XML (where, and
// why), or is no DAT.
Dat read_dat(const std::filesystem::path& file);

}  // namespace mkdisks
