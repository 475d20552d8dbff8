// Whether disks form the two-disk set and would install: disk 1 (the first
// disk given) holds INSTALL.EXE, README.TXT, KORVAL.0 and KORVAL.1, a later
// disk KORVAL.2, and KORVAL.1 followed by KORVAL.2 is a KORVAL.DAT whose
// packed stream the installer's own decoder unpacks whole, into nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/verify_disk.h"

namespace mkdisks {

inline constexpr std::string_view SET_WOULD_INSTALL = "WOULD INSTALL";
inline constexpr std::string_view SET_INCOMPLETE = "INCOMPLETE";
inline constexpr std::string_view SET_WOULD_NOT_INSTALL = "WOULD NOT INSTALL";

struct SetCheck {
    // Where the packed data goes wrong: a file of the set and an offset in it.
    struct Damage {
        std::filesystem::path disk;
        std::string file;  // DOS path on that disk
        std::uint64_t offset = 0;
    };

    std::string_view verdict = SET_INCOMPLETE;
    std::string reason;  // plain words; empty when it would install
    std::optional<std::uint64_t> unpacked_size;
    std::optional<Damage> damage;

    [[nodiscard]] bool complete() const { return verdict != SET_INCOMPLETE; }
    [[nodiscard]] bool would_install() const { return verdict == SET_WOULD_INSTALL; }
};

// The DOS paths whose bytes check_set needs from check_disk.
std::vector<std::string> set_files_to_keep();

SetCheck check_set(const std::vector<DiskCheck>& disks);

}  // namespace mkdisks
