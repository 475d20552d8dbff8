#include "unpack/arena_expansions.h"

namespace unpack {

namespace {

std::uint8_t quiet_byte(std::uint8_t value) { return value == 0x00 || value == 0x80 ? 1 : 0; }

}  // namespace

void ArenaExpansions::begin_block(const PairTable& table, std::uint8_t escape) {
    for (unsigned c = 0; c < 256; ++c) {
        const auto code = static_cast<std::uint8_t>(c);
        const bool pair = table.is_pair(code);
        arena_[c] = code;
        offset_[c] = code;
        length_[c] = pair ? 0 : 1;
        body_length_[c] = length_[c];
        depth_[c] = 0;
        quiet_[c] = quiet_byte(code);
        mark_[c] = pair ? Mark::UNSEEN : Mark::HELD;
        literal_step_[c] = pair ? 0 : 1;
    }
    body_length_[escape] = 0;
    literal_step_[escape] = 0;
    escape_ = escape;
    used_ = 256;
    for (unsigned c = 0; c < 256; ++c) {
        if (mark_[c] == Mark::UNSEEN) lay_out(table, static_cast<std::uint8_t>(c));
    }
}

// Depth first with a path of its own: a code is finished once the pairs
// its halves name are. A half naming a code still on the path is a loop.
void ArenaExpansions::lay_out(const PairTable& table, std::uint8_t code) {
    std::size_t depth = 0;
    path_[depth++] = code;
    mark_[code] = Mark::ACTIVE;
    while (depth > 0) {
        const std::uint8_t top = path_[depth - 1];
        const PairEntry& entry = table.entry(top);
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
        finish(table, top);
    }
}

void ArenaExpansions::finish(const PairTable& table, std::uint8_t code) {
    mark_[code] = Mark::NOT_HELD;
    const PairEntry& entry = table.entry(code);
    const Half halves[2] = {entry.left, entry.right};
    std::size_t from[2] = {};
    std::size_t count[2] = {};
    unsigned depth = 0;
    unsigned quiet = 0;
    for (int h = 0; h < 2; ++h) {
        const std::uint8_t v = halves[h].value;
        if (halves[h].kind != HalfKind::REFERENCE) {
            from[h] = v;
            count[h] = 1;
            quiet += quiet_byte(v);
            continue;
        }
        // Still on the path (a loop), or not held.
        if (mark_[v] != Mark::HELD) return;
        from[h] = offset_[v];
        count[h] = length_[v];
        depth = depth > depth_[v] ? depth : depth_[v];
        quiet += quiet_[v];
    }
    const std::size_t total = count[0] + count[1];
    if (total > MAX_LENGTH || total > arena_.size() - used_ || quiet > 255) return;
    copy_in_arena(used_, from[0], count[0]);
    copy_in_arena(used_ + count[0], from[1], count[1]);
    offset_[code] = static_cast<std::uint16_t>(used_);
    length_[code] = static_cast<std::uint16_t>(total);
    if (code != escape_) {
        body_length_[code] = static_cast<std::uint16_t>(total);
        literal_step_[code] = total <= 255 ? static_cast<std::uint8_t>(total) : 0;
    }
    depth_[code] = static_cast<std::uint8_t>(depth + 1);
    quiet_[code] = static_cast<std::uint8_t>(quiet);
    mark_[code] = Mark::HELD;
    used_ += total;
}

ConstBuffer ArenaExpansions::held(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) const {
    if (mark_[code] != Mark::HELD || chain + depth_[code] > MAX_CHAIN ||
        idle + quiet_[code] + 1 > MAX_IDLE_COMMANDS) {
        return {};
    }
    return std::span(bytes(code), length_[code]);
}

}  // namespace unpack
