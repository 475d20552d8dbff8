// Which of the disks given form the distribution set, whatever order they
// come in, and whether it would install. Disk 1 is the disk whose root
// holds INSTALL.EXE, README.TXT, KORVAL.0 and KORVAL.1; disk 2 one whose
// root holds KORVAL.2, unless disk 1 holds that too (as one 2.88 MB disk
// can hold the whole set). "Would install" is the installer's own answer:
// its stages run over those disks (install_probe.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/file_hashes.h"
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
    std::string reason;  // plain words, host text; empty when it would install
    // The set's disks among those given, by their place in the list.
    std::optional<std::size_t> disk1;
    std::optional<std::size_t> disk2;
    std::optional<std::uint64_t> unpacked_size;  // KORVAL.LFF as the installer wrote it
    std::optional<FileHashes> unpacked_hashes;
    std::optional<Damage> damage;
    std::vector<std::string> notes;  // what does not fail the set but a reader should know

    [[nodiscard]] bool complete() const { return verdict != SET_INCOMPLETE; }
    [[nodiscard]] bool would_install() const { return verdict == SET_WOULD_INSTALL; }
};

// The set's disks alone, found by what their roots hold: the verdict is
// INCOMPLETE, with the reason, when they are not all there; else it is left
// to check_set.
SetCheck find_set(const std::vector<DiskCheck>& disks);

SetCheck check_set(const std::vector<DiskCheck>& disks);

// The places of the disks in the order a report gives them: the set's
// disk 1 and disk 2, then the others as they were given.
std::vector<std::size_t> report_order(const SetCheck& set, std::size_t disk_count);

}  // namespace mkdisks
