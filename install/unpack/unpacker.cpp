#include "install/unpack/unpacker.h"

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
                ++definitions_;
                --definitions_left_;
                if (definitions_left_ == 0) {
#if !KT_DOS_BUILD
                    cache_.build(table_);
#endif
                    state_ = PairState::BODY;
                } else {
                    state_ = PairState::CODE;
                }
                break;
            case PairState::BODY: {
                i += take_fast(chunk.subspan(i), out);
                if (i == size) break;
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
        } else if (const ConstBuffer held = held_expansion(half.value); held.size() != 0) {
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

ConstBuffer Unpacker::held_expansion(std::uint8_t) const { return {}; }

#else

ConstBuffer Unpacker::held_expansion(std::uint8_t code) const {
    return std::span(cache_.bytes(code), cache_.length(code));
}

// The fast path of a body inside a literal run: body bytes whose whole
// expansion is literal data are copied straight into the window. Returns
// how many raw bytes it took; the byte it stops at goes the usual way.
std::size_t Unpacker::take_fast(ConstBuffer raw_bytes, OutputWindow& out) {
    std::uint16_t left = run_.literal_left();
    if (left == 0) return 0;
    const std::uint8_t* raw = raw_bytes.host_bytes().data();
    const std::size_t count = raw_bytes.size();
    // Room for the longest expansion held plus a stride of overrun.
    constexpr std::ptrdiff_t ROOM = ExpansionCache::MAX_LENGTH + STRIDE;
    std::uint8_t* to = out.cursor();
    std::uint8_t* const end = out.end();
    std::size_t i = 0;
    while (i < count && end - to >= ROOM) {
        const std::uint8_t x = raw[i];
        const std::uint16_t length = cache_.length(x);
        if (x == escape_ || length == 0 || length > left) break;
        copy_strided(to, cache_.bytes(x), length);
        to += length;
        left = static_cast<std::uint16_t>(left - length);
        ++i;
    }
    out.advance_to(to);
    run_.set_literal_left(left);
    return i;
}

#endif

}  // namespace unpack
