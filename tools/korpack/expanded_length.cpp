#include "tools/korpack/expanded_length.h"

#include <algorithm>
#include <cstddef>

namespace korpack {

namespace {

using unpack::FeedResult;
using unpack::Half;
using unpack::HalfKind;
using unpack::PairState;
using unpack::RunState;

// Any length past what one run can ask for answers the same.
constexpr std::uint64_t LENGTH_CAP = std::uint64_t{1} << 62;

std::uint64_t add_capped(std::uint64_t a, std::uint64_t b) { return std::min(a + b, LENGTH_CAP); }

std::uint32_t add_idle(std::uint32_t a, std::uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }

// A table can describe more output than 64 bits count; it stays at the top.
std::uint64_t add_output(std::uint64_t a, std::uint64_t b) {
    return b > ExpandedLength::MOST_OUTPUT - a ? ExpandedLength::MOST_OUTPUT : a + b;
}

}  // namespace

// One expanded byte through the run layer, as RunLayer::take decodes it.
void ExpandedLength::step(std::uint8_t y, Effect& effect) {
    RunPoint& run = effect.end;
    switch (run.state) {
        case RunState::COMMAND: {
            const unpack::RunCommand command = unpack::run_command(y);
            run = {command.state, command.n};
            if (command.signal == unpack::RunSignal::STOP) effect.stop = true;
            if (command.signal == unpack::RunSignal::NEW_BLOCK) {
                effect.new_block = true;
                effect.idle = add_idle(effect.idle, 1);
            }
            break;
        }
        case RunState::LITERAL_LENGTH:
            run.n = static_cast<std::uint16_t>(run.n + y);
            run.state = run.n == 0 ? RunState::COMMAND : RunState::LITERAL;
            if (run.n == 0) effect.idle = add_idle(effect.idle, 1);
            break;
        case RunState::LITERAL:
            effect.output = add_output(effect.output, 1);
            if (--run.n == 0) run.state = RunState::COMMAND;
            break;
        case RunState::REPEAT_LENGTH:
            run.n = static_cast<std::uint16_t>(run.n + y);
            run.state = RunState::REPEAT_VALUE;
            break;
        case RunState::REPEAT_VALUE:
            effect.output = add_output(effect.output, run.n);
            if (run.n == 0) effect.idle = add_idle(effect.idle, 1);
            run.state = RunState::COMMAND;
            break;
        case RunState::IGNORE:
            break;
    }
}

void ExpandedLength::apply(const Effect& part, Effect& effect) {
    effect.output = add_output(effect.output, part.output);
    effect.idle = add_idle(effect.idle, part.idle);
    effect.end = part.end;
    effect.new_block = effect.new_block || part.new_block;
    effect.stop = effect.stop || part.stop;
}

const ExpandedLength::Shape& ExpandedLength::shape(std::uint8_t code) {
    Shape& result = shapes_[code];
    if (marks_[code] == Mark::DONE) return result;
    if (!table_.is_pair(code)) {
        result = {1, 0};
    } else {
        marks_[code] = Mark::ACTIVE;
        std::uint64_t length = 0;
        std::uint32_t depth = 0;
        for (const Half& half : {table_.entry(code).left, table_.entry(code).right}) {
            if (half.kind != HalfKind::REFERENCE) {
                length = add_capped(length, 1);
            } else if (marks_[half.value] == Mark::ACTIVE) {
                depth = LOOPS;  // back on the path: the table loops here
            } else {
                const Shape& part = shape(half.value);
                length = add_capped(length, part.length);
                depth = part.depth == LOOPS || depth == LOOPS ? LOOPS : std::max(depth, part.depth);
            }
        }
        result = {length, depth == LOOPS ? LOOPS : depth + 1};
    }
    marks_[code] = Mark::DONE;
    return result;
}

// The unpacker's walk of one half, at the chain length it has reached;
// false where that walk gives up: a looping table, or one byte standing
// for more commands without output than the unpacker allows.
bool ExpandedLength::expand(Half half, std::uint32_t chain, Effect& effect) {
    if (effect.stop) return true;  // the rest of an expansion after the end code is ignored
    if (half.kind != HalfKind::REFERENCE || !table_.is_pair(half.value)) {
        step(half.value, effect);
        return effect.idle <= MAX_IDLE;
    }
    const Shape& whole = shape(half.value);
    if (whole.depth != LOOPS && chain + whole.depth <= unpack::MAX_CHAIN) {
        return expand_whole(half.value, effect);
    }
    // The walk may reach its limit here: follow it pair by pair. Its left
    // half either reaches the limit or the end code, so only one of the
    // two halves is ever followed this way.
    if (chain == unpack::MAX_CHAIN) return false;
    const unpack::PairEntry& entry = table_.entry(half.value);
    return expand(entry.left, chain + 1, effect) && expand(entry.right, chain + 1, effect);
}

// A pair whose chain cannot reach the limit. As a whole it is looked up;
// only when it crosses the limit of idle commands is it followed down to
// the leaf after which the unpacker stops.
bool ExpandedLength::expand_whole(std::uint8_t code, Effect& effect) {
    const Effect& part = effect_of(code, effect.end);
    if (part.idle <= MAX_IDLE - effect.idle) {
        apply(part, effect);
        return true;
    }
    const unpack::PairEntry& entry = table_.entry(code);
    return expand(entry.left, 0, effect) && expand(entry.right, 0, effect);
}

// The effect of a whole expansion depends only on the run state it starts
// in, so it is worked out once per state.
const ExpandedLength::Effect& ExpandedLength::effect_of(std::uint8_t code, RunPoint start) {
    if (start.state == RunState::COMMAND) start.n = 0;  // unused there; one key for all
    const std::uint32_t key =
        static_cast<std::uint32_t>(code) << 19 | static_cast<std::uint32_t>(start.state) << 16 | start.n;
    if (const auto known = effects_.find(key); known != effects_.end()) return known->second;

    Effect part;
    part.end = start;
    const Shape& whole = shape(code);
    if (start.state == RunState::LITERAL && whole.length <= start.n) {
        // Data all of it, whatever the bytes are.
        part.output = whole.length;
        part.end.n = static_cast<std::uint16_t>(start.n - whole.length);
        if (part.end.n == 0) part.end.state = RunState::COMMAND;
    } else {
        const unpack::PairEntry& entry = table_.entry(code);
        for (const Half& half : {entry.left, entry.right}) {
            if (part.stop) break;
            if (half.kind != HalfKind::REFERENCE || !table_.is_pair(half.value)) {
                step(half.value, part);
            } else {
                apply(effect_of(half.value, part.end), part);
            }
        }
    }
    return effects_.emplace(key, part).first->second;
}

void ExpandedLength::start_body() {
    marks_.fill(Mark::UNSEEN);
    effects_.clear();
}

void ExpandedLength::enter_state(PairState next) {
    const unpack::RunSignal signal = run_.stop        ? unpack::RunSignal::STOP
                                     : run_.new_block ? unpack::RunSignal::NEW_BLOCK
                                                      : unpack::RunSignal::NONE;
    state_ = unpack::after_run_signal(next, signal);
    run_.stop = run_.new_block = false;
}

namespace {

// The count needs the table alone.
struct NoListener {
    void header_begins(std::uint8_t) {}
    void defined(const unpack::PairTable&, std::uint8_t, std::uint8_t, std::uint8_t) {}
};

}  // namespace

FeedResult ExpandedLength::feed(std::span<const std::uint8_t> chunk) {
    NoListener no_listener;
    for (std::size_t i = 0; i < chunk.size();) {
        const std::uint8_t x = chunk[i];
        switch (state_) {
            case PairState::COUNT:
            case PairState::ESCAPE:
            case PairState::CODE:
            case PairState::LEFT:
            case PairState::RIGHT:
                state_ = header_.take(state_, x, table_, no_listener);
                if (state_ == PairState::BODY) start_body();
                break;
            case PairState::BODY:
                if (x == header_.escape()) {
                    state_ = PairState::ESCAPED;
                    break;
                }
                run_.idle = 0;  // the limit holds for each packed byte
                if (!expand(Half{x, HalfKind::REFERENCE}, 0, run_)) {
                    stream_bytes_ += static_cast<std::uint32_t>(i + 1);
                    return FeedResult::LOOPING;
                }
                enter_state(PairState::BODY);
                break;
            case PairState::ESCAPED:
                step(x, run_);
                enter_state(PairState::BODY);
                break;
            case PairState::PASS_THROUGH:
                step(x, run_);
                enter_state(PairState::PASS_THROUGH);
                break;
            case PairState::STOPPED:
                stream_bytes_ += static_cast<std::uint32_t>(i);
                return FeedResult::ENDED;
        }
        ++i;
    }
    stream_bytes_ += static_cast<std::uint32_t>(chunk.size());
    return FeedResult::MORE;
}

}  // namespace korpack
