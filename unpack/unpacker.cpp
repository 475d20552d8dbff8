#include "unpack/unpacker.h"

namespace unpack {

FeedResult Unpacker::feed(ConstBuffer chunk, OutputWindow& out) {
    const std::size_t size = chunk.size();
    std::size_t i = 0;
    while (i < size) {
        switch (state_) {
            case PairState::COUNT:
                // Most headers lie whole inside a chunk.
                if (const std::size_t taken = header_.take_whole(chunk.subspan(i), table_, fast_, state_)) {
                    i += taken;
                    if (state_ == PairState::BODY) fast_.body_begins(table_, header_.escape());
                    break;
                }
                [[fallthrough]];
            case PairState::ESCAPE:
            case PairState::CODE:
            case PairState::LEFT:
            case PairState::RIGHT:
                state_ = header_.take(state_, chunk[i++], table_, fast_);
                if (state_ == PairState::BODY) fast_.body_begins(table_, header_.escape());
                break;
            case PairState::BODY: {
                i += fast_.take(chunk.subspan(i), table_, header_.escape(), run_, out, signal_);
                // The fast path may have met a command that moves us on.
                enter_state(PairState::BODY);
                if (i == size || state_ != PairState::BODY) break;
                const std::uint8_t x = chunk[i++];
                if (x == header_.escape()) {
                    state_ = PairState::ESCAPED;
                } else {
                    if (!expand(x, out)) {
                        stream_bytes_ += static_cast<std::uint32_t>(i);
                        return FeedResult::LOOPING;
                    }
                    enter_state(PairState::BODY);
                }
                break;
            }
            case PairState::ESCAPED:
                hand_on(chunk.subspan(i, 1), out);
                ++i;
                enter_state(PairState::BODY);
                break;
            case PairState::PASS_THROUGH:
                // Each raw byte is one byte for the run layer, so the run
                // layer stops at the very byte whose command moves us on.
                i += run_.take(chunk.subspan(i), out, signal_);
                enter_state(PairState::PASS_THROUGH);
                break;
            case PairState::STOPPED:
                stream_bytes_ += static_cast<std::uint32_t>(i);
                return FeedResult::ENDED;
        }
    }
    stream_bytes_ += static_cast<std::uint32_t>(size);
    return FeedResult::MORE;
}

void Unpacker::reset() {
    state_ = PairState::COUNT;
    signal_ = RunSignal::NONE;
    header_ = BlockHeader{};
    stream_bytes_ = 0;
    run_ = RunLayer{};
    // The pair table and the fast path need nothing: a block that uses
    // them resets and rebuilds them first.
}

// A command of the run layer replaces the state the pair layer's own row
// gives, from the next raw byte on.
void Unpacker::enter_state(PairState next) {
    state_ = after_run_signal(next, signal_);
    signal_ = RunSignal::NONE;
}

// The bytes of one expansion, in order. After the end code the rest of
// the expansion is ignored, so it is not produced at all; after a block
// break it is still decoded, with the old table.
void Unpacker::hand_on(ConstBuffer bytes, OutputWindow& out) {
    while (bytes.size() > 0) {
        RunSignal signal = RunSignal::NONE;
        const std::size_t taken = run_.take(bytes, out, signal);
        bytes = bytes.subspan(taken);
        if (signal == RunSignal::STOP) {
            signal_ = RunSignal::STOP;
            return;
        }
        if (signal == RunSignal::NEW_BLOCK) signal_ = RunSignal::NEW_BLOCK;
    }
}

// The walk keeps the right halves still due on a stack of its own; the
// chain length counts every pair between the body byte and the half, so a
// looping table is caught whichever half it loops through.
bool Unpacker::expand(std::uint8_t code, OutputWindow& out) {
    Half half{code, HalfKind::REFERENCE};
    std::uint16_t chain = 0;
    std::size_t pending = 0;
    const std::uint32_t idle_before = run_.idle_commands();
    for (;;) {
        if (half.kind != HalfKind::REFERENCE) {
            hand_on(std::span<const std::uint8_t>(&half.value, 1), out);
        } else if (const ConstBuffer held = fast_.held(half.value, chain, run_.idle_commands() - idle_before);
                   held.size() != 0) {
            hand_on(held, out);
        } else if (!table_.is_pair(half.value)) {
            hand_on(std::span<const std::uint8_t>(&half.value, 1), out);
        } else {
            if (chain == MAX_CHAIN) return false;
            ++chain;
            const PairEntry& entry = table_.entry(half.value);
            stack_[pending++] = Pending{entry.right, chain};
            half = entry.left;
            continue;
        }
        if (run_.idle_commands() - idle_before > MAX_IDLE_COMMANDS) return false;
        if (pending == 0 || signal_ == RunSignal::STOP) return true;
        --pending;
        half = stack_[pending].half;
        chain = stack_[pending].chain;
    }
}

}  // namespace unpack
