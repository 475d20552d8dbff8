// Write-protected disks: a drive the host will not let us change (a
// read-only mount, or a drive set up as protected) answers as a floppy
// with its write-protect tab set. Opens in every mode and reads succeed;
// creates, writes, deletes, renames and directory changes fail.
#pragma once

#include <cstdint>
#include <filesystem>

#include "dos/machine.h"

namespace dos::host {

// Whether the host file system holding path is mounted read-only.
bool on_read_only_mount(const std::filesystem::path& path);

}  // namespace dos::host
