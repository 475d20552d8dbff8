#include "unpack/flat_expansions.h"

namespace unpack {

FlatExpansions::FlatExpansions() {
    for (unsigned code = 0; code < 256; ++code) {
        own_[code] = static_cast<std::uint8_t>(code);
        heads_[code][0] = static_cast<std::uint8_t>(code);
    }
    stand_for_themselves();
}

// Every byte stands for itself, and is never whole commands, but for the
// escape byte in a body; a slot holds its byte once the pair laid out
// there is put back.
void FlatExpansions::stand_for_themselves() {
    length_.fill(1);
    body_length_.fill(1);
    head_length_.fill(1);
    step_.fill(1);
    fused_length_.fill(0);
    layout_.fill(Layout::DONE);
    fused_.fill(true);
    body_length_[escape_] = 0;
    head_length_[escape_] = 0;
    step_[escape_] = BEYOND_ANY_RUN;
}

void FlatExpansions::begin_header(std::uint8_t escape) {
    // Whole tables filled at once cost less than the last block's pairs
    // put back one by one.
    for (std::size_t k = 0; k < pair_count_; ++k) heads_[pairs_[k]][0] = pairs_[k];
    pair_count_ = 0;
    escape_ = escape;
    stand_for_themselves();
    in_order_ = true;
}

// Longer than a head, or not held because a half is not. Read before the
// code's own slot changes: a half may name it.
void FlatExpansions::lay_out_long(std::uint8_t code, std::uint8_t left, std::uint8_t right) {
    const std::uint8_t* const from[2] = {bytes(left), bytes(right)};
    const std::uint8_t* const head[2] = {heads_[left].data(), heads_[right].data()};
    const std::size_t count[2] = {length_[left], length_[right]};
    set_length(code, 0);
    if (count[0] != 0 && count[1] != 0) lay_out(code, from, head, count);
}

// A block that defined a code twice waits for its body to meet its pairs.
void FlatExpansions::begin_body(const PairTable& table) {
    table_ = &table;
    if (in_order_) return;
    for (std::size_t k = 0; k < pair_count_; ++k) {
        const std::uint8_t code = pairs_[k];
        layout_[code] = Layout::PENDING;
        set_length(code, 0);
    }
}

// Depth first: a pair is laid out once the pairs its halves name are. The
// depth is bounded by the 256 entries, each on the path at most once; a
// half naming an entry still on the path is a loop.
void FlatExpansions::resolve(std::uint8_t code) {
    layout_[code] = Layout::ACTIVE;
    const PairEntry& entry = table_->entry(code);
    const Half halves[2] = {entry.left, entry.right};
    const std::uint8_t* from[2] = {};
    const std::uint8_t* head[2] = {};
    std::size_t count[2] = {};
    bool held = true;
    for (int k = 0; k < 2 && held; ++k) {
        const std::uint8_t v = halves[k].value;
        // A reference names a pair of this block (a definition only adds
        // pairs); a byte that is none would stand for itself anyway.
        if (halves[k].kind != HalfKind::REFERENCE) {
            from[k] = &own_[v];
            head[k] = &own_[v];
            count[k] = 1;
            continue;
        }
        if (layout_[v] == Layout::PENDING) resolve(v);
        // Still on the path (a loop), or not held.
        held = layout_[v] == Layout::DONE && length_[v] != 0;
        from[k] = bytes(v);
        head[k] = heads_[v].data();
        count[k] = length_[v];
    }
    if (held) lay_out(code, from, head, count);
    layout_[code] = Layout::DONE;
}

// Held when the whole expansion fits a slot. The head comes from the
// halves' heads, never from the slot just written.
void FlatExpansions::lay_out(std::uint8_t code, const std::uint8_t* const from[2],
                             const std::uint8_t* const head[2], const std::size_t count[2]) {
    if (count[0] + count[1] > SLOT) return;
    // Moves of fixed size, the right half over the left's tail, before the
    // code's head changes: a half may name it.
    if (count[0] + count[1] > HEAD) {
        std::uint8_t* to = longs_[code].data();
        __builtin_memcpy(to, from[0], SLOT);
        __builtin_memcpy(to + count[0], from[1], SLOT);
    }
    join_heads(heads_[code].data(), head[0], count[0], head[1]);
    set_length(code, static_cast<std::uint8_t>(count[0] + count[1]));
}

// Read from a command's start: literal runs and repeats, short or long,
// outputting at most a slot in all, the last perhaps cut short by the
// expansion's end, which leaves the run layer inside it. A block break or
// the end code is left to the run layer, and so is a command that outputs
// nothing (the walk counts those).
void FlatExpansions::fuse_commands(std::uint8_t code) {
    lay_out_now(code);
    fused_[code] = true;
    const std::size_t length = length_[code];
    if (length == 0 || code == escape_) return;
    const std::uint8_t* in = bytes(code);
    std::array<std::uint8_t, SLOT> out{};
    std::size_t made = 0;
    RunState state = RunState::COMMAND;
    std::uint16_t n = 0;
    for (std::size_t at = 0; at < length;) {
        const std::uint8_t y = in[at++];
        switch (state) {
            case RunState::COMMAND: {
                const RunCommand command = run_command(y);
                if (command.signal != RunSignal::NONE) return;
                state = command.state;
                n = command.n;
                break;
            }
            case RunState::LITERAL_LENGTH:
                n = static_cast<std::uint16_t>(n + y);
                if (n == 0) return;
                state = RunState::LITERAL;
                break;
            case RunState::LITERAL:
                if (made == SLOT) return;
                out[made++] = y;
                if (--n == 0) state = RunState::COMMAND;
                break;
            case RunState::REPEAT_LENGTH:
                n = static_cast<std::uint16_t>(n + y);
                state = RunState::REPEAT_VALUE;
                break;
            case RunState::REPEAT_VALUE:
                if (n == 0 || made + n > SLOT) return;
                for (std::size_t k = 0; k < n; ++k) out[made + k] = y;
                made += n;
                state = RunState::COMMAND;
                break;
            case RunState::IGNORE:
                return;
        }
    }
    outputs_[code] = out;
    fused_length_[code] = static_cast<std::uint8_t>(made + 1);
    after_[code] = RunRegisters{state, n, 0};
}

}  // namespace unpack
