// The installer's own answer to "would this set install": the installer's
// stages run whole on a simulated PC whose floppy drive A: holds the set's
// disks, each with the files of its root as DOS gave them to the check
// (attributes and read errors too), and a hard disk C:. The keys are a
// user's: C, Y for \KORVAL, and at the disk-2 prompt the next disk and
// Enter. Nothing is written on the host; KORVAL.LFF is hashed as it is
// written, not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/mkdisks/file_hashes.h"
#include "tools/mkdisks/verify_disk.h"

namespace mkdisks {

struct InstallRun {
    std::uint8_t exit_code = 0;  // the installer's: 0 installed
    bool by_break = false;       // it wanted a key no user had a reason to press
    std::string last_words;      // its last message, host text, without the layout bytes
    bool unpacking = false;      // it got as far as opening KORVAL.DAT to unpack it
    // KORVAL.LFF as it was written, when it was.
    std::optional<std::uint64_t> unpacked_size;
    std::optional<FileHashes> unpacked_hashes;

    [[nodiscard]] bool installed() const { return !by_break && exit_code == 0; }
};

// disks: disk 1, then the disk inserted at the disk-2 prompt, if any.
InstallRun run_install(const std::vector<const DiskCheck*>& disks);

}  // namespace mkdisks
