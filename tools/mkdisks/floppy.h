// The medium a distribution disk is made for. What limits a disk is the
// number of whole clusters its data area holds, not its byte count.
#pragma once

#include <cstdint>
#include <string_view>

namespace mkdisks {

struct Floppy {
    std::string_view name;
    std::uint64_t bytes_per_sector;
    std::uint64_t sectors_per_cluster;
    std::uint64_t data_clusters;

    constexpr std::uint64_t cluster_bytes() const { return bytes_per_sector * sectors_per_cluster; }
    constexpr std::uint64_t capacity() const { return cluster_bytes() * data_clusters; }
    // A file takes whole clusters; an empty file takes none.
    constexpr std::uint64_t clusters_for(std::uint64_t size) const {
        return (size + cluster_bytes() - 1) / cluster_bytes();
    }
};

// 2,880 sectors of 512 bytes, less the boot sector, two FATs of 9 sectors
// and a 14-sector root directory: 2,847 one-sector clusters.
inline constexpr Floppy FLOPPY_1440{"1.44 MB floppy", 512, 1, 2847};

}  // namespace mkdisks
