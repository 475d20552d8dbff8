/*
 * Turns a block's pair table into ready byte strings, so that a code's whole expansion is one span
 * of the arena. build() seeds the arena with the 256 single bytes and starts visit() at each pair
 * not yet reached. visit() orders the work so that finish() can join the two spans half_span()
 * finds for its halves. A length of 0 means not held, and it spreads to every entry built on such
 * a code.
 */
#include "install/unpack/expansion_cache.h"

namespace unpack {

void ExpansionCache::build(const PairTable& table) {
    for (unsigned code = 0; code < 256; ++code) {
        arena_[code] = static_cast<std::uint8_t>(code);
        const bool pair = table.is_pair(static_cast<std::uint8_t>(code));
        offset_[code] = pair ? 0 : static_cast<std::uint16_t>(code);
        length_[code] = pair ? 0 : 1;
        mark_[code] = pair ? Mark::UNSEEN : Mark::DONE;
    }
    used_ = 256;
    for (unsigned code = 0; code < 256; ++code) {
        if (mark_[code] == Mark::UNSEEN) visit(table, static_cast<std::uint8_t>(code));
    }
}

// Depth first with an explicit path: an entry is finished once the entries
// its references name are. Meeting an entry still on the path is a loop.
void ExpansionCache::visit(const PairTable& table, std::uint8_t root) {
    // A code is marked ACTIVE as it is pushed and only UNSEEN codes are pushed, so 256 path slots
    // are enough.
    std::size_t depth = 0;
    path_[depth++] = root;
    mark_[root] = Mark::ACTIVE;
    while (depth > 0) {
        const std::uint8_t code = path_[depth - 1];
        const PairEntry& entry = table.entry(code);
        const Half* next = nullptr;
        if (entry.left.kind == HalfKind::REFERENCE && mark_[entry.left.value] == Mark::UNSEEN) {
            next = &entry.left;
        } else if (entry.right.kind == HalfKind::REFERENCE && mark_[entry.right.value] == Mark::UNSEEN) {
            next = &entry.right;
        }
        if (next != nullptr) {
            mark_[next->value] = Mark::ACTIVE;
            path_[depth++] = next->value;
            continue;
        }
        --depth;
        finish(table, code);
    }
}

bool ExpansionCache::half_span(const Half& half, const std::uint8_t*& from, std::size_t& count) const {
    if (half.kind != HalfKind::REFERENCE) {
        from = arena_.data() + half.value;
        count = 1;
        return true;
    }
    // If 0x80 and 0x81 name each other, 0x81 finishes first, finds 0x80 still ACTIVE and keeps
    // length 0, which then fails 0x80 too.
    if (mark_[half.value] != Mark::DONE || length_[half.value] == 0) return false;
    from = arena_.data() + offset_[half.value];
    count = length_[half.value];
    return true;
}

void ExpansionCache::finish(const PairTable& table, std::uint8_t code) {
    // An entry that names itself is already DONE when its halves are looked up; its length, still
    // 0 here, is what rejects it.
    mark_[code] = Mark::DONE;
    const PairEntry& entry = table.entry(code);
    const std::uint8_t* left = nullptr;
    const std::uint8_t* right = nullptr;
    std::size_t left_count = 0;
    std::size_t right_count = 0;
    if (!half_span(entry.left, left, left_count) || !half_span(entry.right, right, right_count)) return;
    const std::size_t total = left_count + right_count;
    // Keeps the slack stride at the arena's end free of expansions. Two single bytes joined first
    // get offset 256 and length 2, and the next entry starts at 258.
    if (total > MAX_LENGTH || used_ + total > 256 + ARENA_SIZE) return;
    copy_bytes(arena_.data() + used_, left, left_count);
    copy_bytes(arena_.data() + used_ + left_count, right, right_count);
    offset_[code] = static_cast<std::uint16_t>(used_);
    length_[code] = static_cast<std::uint16_t>(total);
    used_ += total;
}

}  // namespace unpack
