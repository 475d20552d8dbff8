// Write-protected disks: a drive the host will not let us change (a
// read-only mount, or a drive set up as protected) answers as a floppy
// with its write-protect tab set. Opens in every mode and reads succeed;
// creates, writes, deletes, renames and directory changes fail.
#pragma once

#include <cstdint>
#include <filesystem>

#include "dos/machine.h"

namespace dos::host {

// What DOS hands the program when it writes to a write-protected disk and
// the critical-error handler answers "Fail", which this layer does without
// asking: error 83 in AX (59h would then tell 19, write protect).
inline constexpr std::uint16_t WRITE_PROTECTED_ERROR = ERROR_FAIL_ON_INT24;

// Whether the host file system holding path is mounted read-only.
bool on_read_only_mount(const std::filesystem::path& path);

}  // namespace dos::host
