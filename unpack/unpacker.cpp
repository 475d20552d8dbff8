#include "unpack/unpacker.h"

namespace unpack {

FeedResult Unpacker::feed(ConstBuffer chunk, OutputWindow& out) {
    const std::size_t size = chunk.size();
    std::size_t i = 0;
    while (i < size) {
        switch (state_) {
            case PairState::COUNT:
                definitions_left_ = chunk[i++];
                ++blocks_;
                state_ = PairState::ESCAPE;
                break;
            case PairState::ESCAPE:
                if (definitions_left_ == 0) {
                    state_ = PairState::PASS_THROUGH;
                } else {
                    escape_ = chunk[i];
                    table_.reset();
                    state_ = PairState::CODE;
                }
                ++i;
                break;
            case PairState::CODE:
                code_ = chunk[i++];
                state_ = PairState::LEFT;
                break;
            case PairState::LEFT:
                left_ = chunk[i++];
                state_ = PairState::RIGHT;
                break;
            case PairState::RIGHT:
                table_.define(code_, left_, chunk[i++]);
#if !KT_DOS_BUILD
                flat_.defined(code_);
#endif
                ++definitions_;
                --definitions_left_;
                if (definitions_left_ == 0) {
#if !KT_DOS_BUILD
                    flat_.build(table_, escape_);
#endif
                    state_ = PairState::BODY;
                } else {
                    state_ = PairState::CODE;
                }
                break;
            case PairState::BODY: {
                i += take_fast(chunk.subspan(i), out);
                // The fast path may have met a command that moves us on.
                if (i == size || state_ != PairState::BODY) break;
                const std::uint8_t x = chunk[i++];
                if (x == escape_) {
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
    definitions_left_ = 0;
    escape_ = 0;
    code_ = 0;
    left_ = 0;
    blocks_ = 0;
    definitions_ = 0;
    stream_bytes_ = 0;
    run_ = RunLayer{};
    // The table and the cache need nothing: a block that uses them resets
    // and rebuilds them first.
}

// A command of the run layer replaces the state the pair layer's own row
// gives, from the next raw byte on.
void Unpacker::enter_state(PairState next) {
    if (signal_ == RunSignal::STOP) {
        state_ = PairState::STOPPED;
    } else if (signal_ == RunSignal::NEW_BLOCK) {
        state_ = PairState::COUNT;
    } else {
        state_ = next;
    }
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
        } else if (const ConstBuffer held =
                       held_expansion(half.value, chain, run_.idle_commands() - idle_before);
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

#if KT_DOS_BUILD

std::size_t Unpacker::take_fast(ConstBuffer, OutputWindow&) { return 0; }

ConstBuffer Unpacker::held_expansion(std::uint8_t, std::uint16_t, std::uint32_t) const { return {}; }

#else

// A held expansion goes to the run layer whole, so it is used only where
// the walk's checks would not have fired inside it: its chain of pairs
// stays below the limit, and its at most SLOT bytes cannot be enough
// commands that output nothing to pass theirs.
ConstBuffer Unpacker::held_expansion(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) const {
    const std::uint8_t length = flat_.length(code);
    if (length == 0 || chain + flat_.depth(code) > MAX_CHAIN ||
        idle + FlatExpansions::SLOT > MAX_IDLE_COMMANDS) {
        return {};
    }
    return std::span(flat_.bytes(code), length);
}

// Body bytes the fast path takes itself; the byte it stops at goes the
// plain way. A command it met moves the pair layer at once.
std::size_t Unpacker::take_fast(ConstBuffer raw, OutputWindow& out) {
    const FastBodyResult result = decode_body_fast(flat_, escape_, raw.host_bytes(), run_, out);
    if (result.signal != RunSignal::NONE) {
        signal_ = result.signal;
        enter_state(PairState::BODY);
    }
    return result.taken;
}

#endif

}  // namespace unpack
