#include "dos/host/drives/free_space.h"

#include <algorithm>

#include "dos/host/platform/paths.h"

namespace dos::host {

FreeSpace free_space_triple(std::uint64_t free_bytes, std::uint64_t total_bytes) {
    constexpr std::uint64_t SECTOR = 512;
    constexpr std::uint64_t MAX_CLUSTERS = 0xFFFF;
    constexpr std::uint64_t MAX_SECTORS_PER_CLUSTER = 64;

    total_bytes = std::max(total_bytes, free_bytes);
    std::uint64_t sectors_per_cluster = 1;
    while (sectors_per_cluster < MAX_SECTORS_PER_CLUSTER &&
           total_bytes / (SECTOR * sectors_per_cluster) > MAX_CLUSTERS) {
        sectors_per_cluster *= 2;
    }
    const std::uint64_t cluster = SECTOR * sectors_per_cluster;
    return FreeSpace{
        static_cast<std::uint16_t>(sectors_per_cluster),
        static_cast<std::uint16_t>(std::min(free_bytes / cluster, MAX_CLUSTERS)),
        static_cast<std::uint16_t>(SECTOR),
        static_cast<std::uint16_t>(std::min(total_bytes / cluster, MAX_CLUSTERS)),
    };
}

std::optional<FreeSpace> host_free_space(const std::filesystem::path& folder) {
    const std::optional<platform::Space> space = platform::free_space(folder);
    if (!space) return std::nullopt;
    return free_space_triple(space->free_bytes, space->total_bytes);
}

}  // namespace dos::host
