// The pair layer's states, its limits, and the one reader of a block's
// header (its count of definitions, its escape byte and the definitions),
// shared by the unpacker and by korpack's length count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"
#include "unpack/pair_table.h"
#include "unpack/run_layer.h"

namespace unpack {

enum class PairState : std::uint8_t {
    COUNT,
    ESCAPE,
    CODE,
    LEFT,
    RIGHT,
    BODY,
    ESCAPED,
    PASS_THROUGH,
    STOPPED,
};

// A table without loops holds at most 255 pairs on one chain.
inline constexpr std::size_t MAX_CHAIN = 256;
// Pairs nesting 255 deep can stand for 2^255 bytes; made of block breaks
// or empty runs they would keep the decoder busy for ever without output.
// A packer writes at most a few of those per byte.
inline constexpr std::uint32_t MAX_IDLE_COMMANDS = 256;

// Where the pair layer goes after a raw byte whose state row says `next`:
// a command of the run layer met meanwhile replaces it.
[[nodiscard]] constexpr PairState after_run_signal(PairState next, RunSignal signal) {
    if (signal == RunSignal::STOP) return PairState::STOPPED;
    if (signal == RunSignal::NEW_BLOCK) return PairState::COUNT;
    return next;
}

class BlockHeader {
  public:
    // Takes one raw byte in a header state (COUNT up to RIGHT) and returns
    // the state of the next: BODY after the block's last definition,
    // PASS_THROUGH after the escape byte's place in a block without any.
    // The table is reset at the block's escape byte, which `listener` is
    // told with header_begins(escape), and each definition goes into it,
    // told first with listener.defined(table, code, left, right): the
    // table still shows whether the block defined that code before.
    template <typename Listener>
    PairState take(PairState state, std::uint8_t byte, PairTable& table, Listener& listener) {
        switch (state) {
            case PairState::COUNT:
                definitions_left_ = byte;
                ++blocks_;
                return PairState::ESCAPE;
            case PairState::ESCAPE:
                if (definitions_left_ == 0) return PairState::PASS_THROUGH;
                escape_ = byte;
                table.reset();
                listener.header_begins(byte);
                return PairState::CODE;
            case PairState::CODE:
                code_ = byte;
                return PairState::LEFT;
            case PairState::LEFT:
                left_ = byte;
                return PairState::RIGHT;
            default:
                listener.defined(table, code_, left_, byte);
                table.define(code_, left_, byte);
                ++definitions_;
                --definitions_left_;
                return definitions_left_ == 0 ? PairState::BODY : PairState::CODE;
        }
    }

    // The same for a whole header in one loop, when `bytes` hold all of it
    // from its count on: the bytes taken, with `next` set to the state
    // after them; 0, and nothing changed, when they do not hold it all.
    template <typename Listener>
    std::size_t take_whole(ConstBuffer bytes, PairTable& table, Listener& listener, PairState& next) {
        if (bytes.size() < 2) return 0;
        const std::uint8_t count = bytes[0];
        const std::size_t size = 2 + 3 * std::size_t{count};
        if (bytes.size() < size) return 0;
        ++blocks_;
        definitions_left_ = 0;
        if (count == 0) {
            next = PairState::PASS_THROUGH;
            return size;
        }
        escape_ = bytes[1];
        table.reset();
        listener.header_begins(escape_);
        for (std::size_t at = 2; at < size; at += 3) {
            listener.defined(table, bytes[at], bytes[at + 1], bytes[at + 2]);
            table.define(bytes[at], bytes[at + 1], bytes[at + 2]);
        }
        definitions_ += count;
        next = PairState::BODY;
        return size;
    }

    // The current block's escape byte.
    [[nodiscard]] std::uint8_t escape() const { return escape_; }
    // Blocks begun and pairs defined since the stream began.
    [[nodiscard]] std::uint32_t blocks() const { return blocks_; }
    [[nodiscard]] std::uint32_t definitions() const { return definitions_; }

  private:
    std::uint8_t definitions_left_ = 0;
    std::uint8_t escape_ = 0;
    std::uint8_t code_ = 0;
    std::uint8_t left_ = 0;
    std::uint32_t blocks_ = 0;
    std::uint32_t definitions_ = 0;
};

}  // namespace unpack
