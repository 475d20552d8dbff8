#include "dos/host/fat/fat_table.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "dos/little_endian.h"

namespace dos::fat {

std::optional<FatTable> FatTable::load(BlockDevice& device, const Geometry& g) {
    const std::uint64_t entries = std::uint64_t{g.cluster_count} + 2;
    std::vector<std::uint8_t> bytes((entries * g.fat_bits + 7) / 8);
    if (!device.read(g.fat_offset(0), bytes)) return std::nullopt;
    return FatTable(g, std::move(bytes));
}

FatTable::FatTable(const Geometry& g, std::vector<std::uint8_t> bytes)
    : g_(g),
      bytes_(std::move(bytes)),
      dirty_((bytes_.size() + g.bytes_per_sector - 1) / g.bytes_per_sector, 0),
      joined_(dirty_.size(), 0) {}

std::uint32_t FatTable::get(std::uint32_t c) const {
    if (g_.fat_bits == 16) return load_le16(std::span(bytes_).subspan(2 * c).first<2>());
    // A FAT12 entry lies in the 16 bits from byte c * 1.5: the high twelve
    // for an odd cluster, the low twelve for an even one.
    const std::uint32_t pair = load_le16(std::span(bytes_).subspan(c + c / 2).first<2>());
    return (c & 1) != 0 ? pair >> 4 : pair & 0xFFF;
}

void FatTable::set(std::uint32_t c, std::uint32_t value) {
    if (g_.fat_bits == 16) {
        store_le16(std::span(bytes_).subspan(2 * c).first<2>(), static_cast<std::uint16_t>(value));
        touch(2 * c, 2 * c + 1);
        return;
    }
    const std::size_t at = c + c / 2;
    const auto pair = std::span(bytes_).subspan(at).first<2>();
    const std::uint32_t kept = load_le16(pair) & ((c & 1) != 0 ? 0x000F : 0xF000);
    value &= 0xFFF;
    store_le16(pair, static_cast<std::uint16_t>(kept | ((c & 1) != 0 ? value << 4 : value)));
    touch(at, at + 1);
}

void FatTable::touch(std::size_t first, std::size_t last) {
    const std::size_t a = first / g_.bytes_per_sector;
    const std::size_t b = last / g_.bytes_per_sector;
    dirty_[a] = dirty_[b] = 1;
    if (b != a) joined_[a] = 1;
}

std::optional<std::vector<std::uint32_t>> FatTable::chain(std::uint32_t first) const {
    std::vector<std::uint32_t> clusters;
    if (first == 0) return clusters;
    std::uint32_t c = first;
    while (true) {
        // A chain longer than the disk has clusters comes back on itself.
        if (!is_data_cluster(c) || clusters.size() >= g_.cluster_count) return std::nullopt;
        clusters.push_back(c);
        const std::uint32_t next = get(c);
        if (is_end(next)) return clusters;
        c = next;
    }
}

std::uint32_t FatTable::free_count() const {
    std::uint32_t n = 0;
    for (std::uint32_t c = 2; c < 2 + g_.cluster_count; ++c) n += get(c) == 0 ? 1 : 0;
    return n;
}

std::uint32_t FatTable::find_free() {
    for (std::uint32_t i = 0; i < g_.cluster_count; ++i) {
        const std::uint32_t c = 2 + (next_free_ - 2 + i) % g_.cluster_count;
        if (get(c) == 0) {
            next_free_ = c;
            return c;
        }
    }
    return 0;
}

bool FatTable::flush(BlockDevice& device) {
    const std::size_t sector = g_.bytes_per_sector;
    for (std::size_t first = 0; first < dirty_.size(); ++first) {
        if (dirty_[first] == 0) continue;
        // A sector joined to the next goes with it, and again with its own
        // next when that is joined too: no write spans more than two.
        const std::size_t last = joined_[first] != 0 ? first + 1 : first;
        const std::size_t end = std::min(bytes_.size(), (last + 1) * sector);
        const std::span<const std::uint8_t> part(bytes_.data() + first * sector, end - first * sector);
        for (std::uint32_t copy = 0; copy < g_.fat_count; ++copy) {
            if (!device.write(g_.fat_offset(copy) + first * sector, part)) return false;
        }
        dirty_[first] = joined_[first] = 0;
        if (joined_[last] == 0) dirty_[last] = 0;
    }
    return true;
}

}  // namespace dos::fat
