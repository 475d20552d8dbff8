#include "install/unpack/flat_expansions.h"

#if !KT_DOS_BUILD

namespace unpack {

FlatExpansions::FlatExpansions() {
    for (unsigned code = 0; code < 256; ++code) {
        own_[code] = static_cast<std::uint8_t>(code);
        slots_[code][0] = static_cast<std::uint8_t>(code);
        length_[code] = 1;
    }
}

// Only the block's own pairs are laid out; the rest of the slots already
// hold their byte, once the last block's pairs are put back.
void FlatExpansions::build(const PairTable& table, std::uint8_t escape) {
    for (std::size_t k = 0; k < pair_count_; ++k) {
        const std::uint8_t code = pairs_[k];
        slots_[code][0] = code;
        length_[code] = 1;
        depth_[code] = 0;
    }
    pair_count_ = 0;
    for (unsigned code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        // Marks are looked at for pairs only.
        if (table.is_pair(c)) {
            mark_[code] = Mark::UNSEEN;
            pairs_[pair_count_++] = c;
        }
    }
    for (std::size_t k = 0; k < pair_count_; ++k) {
        if (mark_[pairs_[k]] == Mark::UNSEEN) resolve(table, pairs_[k]);
    }
    body_length_ = length_;
    body_length_[escape] = 0;
}

bool FlatExpansions::half_bytes(const PairTable& table, const Half& half, const std::uint8_t*& from,
                                std::size_t& count, std::uint8_t& depth) {
    if (half.kind != HalfKind::REFERENCE || !table.is_pair(half.value)) {
        from = &own_[half.value];
        count = 1;
        depth = 0;
        return true;
    }
    // A half naming an entry still being resolved is a loop.
    if (mark_[half.value] == Mark::ACTIVE) return false;
    if (mark_[half.value] == Mark::UNSEEN) resolve(table, half.value);
    from = slots_[half.value].data();
    count = length_[half.value];
    depth = depth_[half.value];
    return count != 0;
}

// Depth first: a pair is laid out once the pairs its halves name are. The
// depth is bounded by the 256 entries, each on the path at most once.
void FlatExpansions::resolve(const PairTable& table, std::uint8_t code) {
    mark_[code] = Mark::ACTIVE;
    length_[code] = 0;
    const PairEntry& entry = table.entry(code);
    const std::uint8_t* left = nullptr;
    const std::uint8_t* right = nullptr;
    std::size_t left_count = 0;
    std::size_t right_count = 0;
    std::uint8_t left_depth = 0;
    std::uint8_t right_depth = 0;
    if (half_bytes(table, entry.left, left, left_count, left_depth) &&
        half_bytes(table, entry.right, right, right_count, right_depth) && left_count + right_count <= SLOT) {
        // Whole slots moved, the right half over the left's tail.
        __builtin_memcpy(slots_[code].data(), left, SLOT);
        __builtin_memcpy(slots_[code].data() + left_count, right, SLOT);
        length_[code] = static_cast<std::uint8_t>(left_count + right_count);
        // Each pair adds a byte at least, so a held chain is short.
        depth_[code] = static_cast<std::uint8_t>(1 + (left_depth > right_depth ? left_depth : right_depth));
    }
    mark_[code] = Mark::DONE;
}

}  // namespace unpack

#endif
