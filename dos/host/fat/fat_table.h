// The file allocation table of a volume, held in memory and written back
// to every FAT copy of the image.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/geometry.h"

namespace dos::fat {

class FatTable {
  public:
    // Reads the first copy; nothing when the image fails to give it.
    static std::optional<FatTable> load(BlockDevice& device, const Geometry& g);

    [[nodiscard]] std::uint32_t get(std::uint32_t cluster) const;
    void set(std::uint32_t cluster, std::uint32_t value);

    [[nodiscard]] bool is_data_cluster(std::uint32_t c) const { return c >= 2 && c < 2 + g_.cluster_count; }
    [[nodiscard]] bool is_end(std::uint32_t value) const { return value >= end_mark() - 7; }
    [[nodiscard]] std::uint32_t end_mark() const { return g_.fat_bits == 12 ? 0xFFF : 0xFFFF; }

    // The clusters of the chain from first, or nothing when it is broken:
    // it loops, leaves the data area or runs into a free or bad cluster.
    [[nodiscard]] std::optional<std::vector<std::uint32_t>> chain(std::uint32_t first) const;

    // Whether the two hold the same entries (another program's changes show).
    [[nodiscard]] bool same_entries(const FatTable& other) const { return bytes_ == other.bytes_; }

    [[nodiscard]] std::uint32_t free_count() const;
    // A free cluster, searched from the last one handed out; 0 when none.
    [[nodiscard]] std::uint32_t find_free();

    // Writes what changed to every copy, each sector to every copy before
    // the next sector (a FAT12 entry across two sectors goes as one write
    // of both), so that a crash leaves the copies apart in one place at
    // most; false when the image refuses.
    [[nodiscard]] bool flush(BlockDevice& device);

  private:
    FatTable(const Geometry& g, std::vector<std::uint8_t> bytes);
    void touch(std::size_t first, std::size_t last);

    Geometry g_;
    std::vector<std::uint8_t> bytes_;  // as much of the FAT as its clusters need
    // Per sector of bytes_: changed since the last flush, and written
    // together with the next one.
    std::vector<std::uint8_t> dirty_;
    std::vector<std::uint8_t> joined_;
    std::uint32_t next_free_ = 2;
};

}  // namespace dos::fat
