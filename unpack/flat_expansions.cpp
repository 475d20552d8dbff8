#include "unpack/flat_expansions.h"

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
    const bool in_order = build_in_order(table);
    defined_count_ = 0;
    if (in_order) {
        body_length_ = length_;
        body_length_[escape] = 0;
        return;
    }
    pair_count_ = 0;
    for (unsigned code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        // Without branches, as pairs and bytes come in no order: marks are
        // looked at for pairs only.
        mark_[code] = Mark::UNSEEN;
        pairs_[pair_count_] = c;
        pair_count_ += table.is_pair(c) ? 1 : 0;
    }
    for (std::size_t k = 0; k < pair_count_; ++k) {
        if (mark_[pairs_[k]] == Mark::UNSEEN) resolve(table, pairs_[k]);
    }
    body_length_ = length_;
    body_length_[escape] = 0;
}

// Where no code is defined twice, a reference half can only name a code
// defined before it in the block, whose definition is then its last: one
// pass in the order of definition lays every pair out after the pairs it
// names, with no loop possible. A code defined again takes the general way.
bool FlatExpansions::build_in_order(const PairTable& table) {
    if (++builds_ == 0) {
        built_.fill(0);
        builds_ = 1;
    }
    // The table holds each code's last definition only, so a code defined
    // twice is looked for before anything is laid out.
    for (std::size_t k = 0; k < defined_count_; ++k) {
        const std::uint8_t code = defined_[k];
        if (built_[code] == builds_) return false;
        built_[code] = builds_;
    }
    for (std::size_t k = 0; k < defined_count_; ++k) {
        const std::uint8_t code = defined_[k];
        pairs_[pair_count_++] = code;
        const PairEntry& entry = table.entry(code);
        const Half halves[2] = {entry.left, entry.right};
        const std::uint8_t* from[2] = {};
        std::size_t count[2] = {};
        std::uint8_t depth[2] = {};
        for (int h = 0; h < 2; ++h) {
            const std::uint8_t v = halves[h].value;
            if (halves[h].kind != HalfKind::REFERENCE) {
                from[h] = &own_[v];
                count[h] = 1;
            } else {
                from[h] = slots_[v].data();
                count[h] = length_[v];
                depth[h] = depth_[v];
            }
        }
        length_[code] = 0;
        if (count[0] != 0 && count[1] != 0) lay_out(code, from, count, depth);
    }
    return true;
}

// Depth first: a pair is laid out once the pairs its halves name are. The
// depth is bounded by the 256 entries, each on the path at most once; a
// half naming an entry still on the path is a loop.
void FlatExpansions::resolve(const PairTable& table, std::uint8_t code) {
    mark_[code] = Mark::ACTIVE;
    length_[code] = 0;
    const PairEntry& entry = table.entry(code);
    const Half halves[2] = {entry.left, entry.right};
    const std::uint8_t* from[2] = {};
    std::size_t count[2] = {};
    std::uint8_t depth[2] = {};
    bool held = true;
    for (int k = 0; k < 2 && held; ++k) {
        const std::uint8_t v = halves[k].value;
        if (halves[k].kind != HalfKind::REFERENCE || !table.is_pair(v)) {
            from[k] = &own_[v];
            count[k] = 1;
            continue;
        }
        if (mark_[v] == Mark::UNSEEN) resolve(table, v);
        // Still on the path (a loop), or not held.
        held = mark_[v] == Mark::DONE && length_[v] != 0;
        from[k] = slots_[v].data();
        count[k] = length_[v];
        depth[k] = depth_[v];
    }
    if (held) lay_out(code, from, count, depth);
    mark_[code] = Mark::DONE;
}

// Held when the whole expansion fits a slot.
void FlatExpansions::lay_out(std::uint8_t code, const std::uint8_t* const from[2], const std::size_t count[2],
                             const std::uint8_t depth[2]) {
    if (count[0] + count[1] <= SLOT) {
        // Moves of fixed size, the right half over the left's tail; most
        // pairs are short.
        std::uint8_t* to = slots_[code].data();
        if (count[0] + count[1] <= 16) {
            __builtin_memcpy(to, from[0], 16);
            __builtin_memcpy(to + count[0], from[1], 16);
        } else {
            __builtin_memcpy(to, from[0], SLOT);
            __builtin_memcpy(to + count[0], from[1], SLOT);
        }
        length_[code] = static_cast<std::uint8_t>(count[0] + count[1]);
        // Each pair adds a byte at least, so a held chain is short.
        depth_[code] = static_cast<std::uint8_t>(1 + (depth[0] > depth[1] ? depth[0] : depth[1]));
    }
}

}  // namespace unpack
