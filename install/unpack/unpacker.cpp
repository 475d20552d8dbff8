#include "install/unpack/unpacker.h"

namespace unpack {

FeedResult Unpacker::feed(std::span<const std::uint8_t> chunk, OutputWindow& out) {
    const std::uint8_t* p = chunk.data();
    const std::size_t size = chunk.size();
    std::size_t i = 0;
    while (i < size) {
        switch (state_) {
            case PairState::COUNT:
                definitions_left_ = p[i++];
                ++blocks_;
                state_ = PairState::ESCAPE;
                break;
            case PairState::ESCAPE:
                if (definitions_left_ == 0) {
                    state_ = PairState::PASS_THROUGH;
                } else {
                    escape_ = p[i];
                    table_.reset();
                    state_ = PairState::CODE;
                }
                ++i;
                break;
            case PairState::CODE:
                code_ = p[i++];
                state_ = PairState::LEFT;
                break;
            case PairState::LEFT:
                left_ = p[i++];
                state_ = PairState::RIGHT;
                break;
            case PairState::RIGHT:
                table_.define(code_, left_, p[i++]);
                ++definitions_;
                --definitions_left_;
                if (definitions_left_ == 0) {
                    cache_.build(table_);
                    state_ = PairState::BODY;
                } else {
                    state_ = PairState::CODE;
                }
                break;
            case PairState::BODY: {
                i += copy_literals(p + i, size - i, out);
                if (i == size) break;
                const std::uint8_t x = p[i++];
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
                hand_on(p + i, 1, out);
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

bool Unpacker::ends_cleanly() const {
    switch (state_) {
        case PairState::COUNT:
        case PairState::BODY:
        case PairState::PASS_THROUGH:
        case PairState::STOPPED:
            return run_.at_rest();
        default:
            return false;
    }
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
void Unpacker::hand_on(const std::uint8_t* bytes, std::size_t count, OutputWindow& out) {
    while (count > 0) {
        RunSignal signal = RunSignal::NONE;
        const std::size_t taken = run_.take(std::span(bytes, count), out, signal);
        bytes += taken;
        count -= taken;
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
            hand_on(&half.value, 1, out);
        } else if (const std::uint16_t length = cache_.length(half.value); length != 0) {
            hand_on(cache_.bytes(half.value), length, out);
        } else if (!table_.is_pair(half.value)) {
            hand_on(&half.value, 1, out);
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

// The fast path of a body inside a literal run: body bytes whose whole
// expansion is literal data are copied straight into the window. Returns
// how many raw bytes it took; the byte it stops at goes the usual way.
std::size_t Unpacker::copy_literals(const std::uint8_t* raw, std::size_t count, OutputWindow& out) {
    std::uint16_t left = run_.literal_left();
    if (left == 0) return 0;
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

}  // namespace unpack
