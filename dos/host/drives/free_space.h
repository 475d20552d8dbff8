// Free space of a host folder as DOS function 36h reports it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "dos/machine.h"

namespace dos::host {

// The triple of 16-bit counts for a disk of total_bytes with free_bytes
// free: 512-byte sectors, the smallest cluster (up to 64 sectors) that
// keeps the cluster count within 16 bits, counts capped at FFFFh. The
// product of the three never exceeds 64 x 65535 x 512 bytes, so the 32-bit
// product a program forms cannot wrap.
FreeSpace free_space_triple(std::uint64_t free_bytes, std::uint64_t total_bytes);

// The triple for the file system holding folder; nothing when the host
// cannot tell.
std::optional<FreeSpace> host_free_space(const std::filesystem::path& folder);

}  // namespace dos::host
