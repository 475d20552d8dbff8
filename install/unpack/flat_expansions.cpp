#include "install/unpack/flat_expansions.h"

#if !KT_DOS_BUILD

namespace unpack {

void FlatExpansions::build(const PairTable& table, std::uint8_t escape) {
    for (unsigned code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        own_[code] = c;
        if (table.is_pair(c)) {
            mark_[code] = Mark::UNSEEN;
        } else {
            mark_[code] = Mark::DONE;
            slots_[code][0] = c;
            length_[code] = 1;
            depth_[code] = 0;
        }
    }
    for (unsigned code = 0; code < 256; ++code) {
        if (mark_[code] == Mark::UNSEEN) resolve(table, static_cast<std::uint8_t>(code));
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
        std::uint8_t* to = slots_[code].data();
        __builtin_memcpy(to, left, left_count);
        __builtin_memcpy(to + left_count, right, right_count);
        length_[code] = static_cast<std::uint8_t>(left_count + right_count);
        // Each pair adds a byte at least, so a held chain is short.
        depth_[code] = static_cast<std::uint8_t>(1 + (left_depth > right_depth ? left_depth : right_depth));
    }
    mark_[code] = Mark::DONE;
}

}  // namespace unpack

#endif
