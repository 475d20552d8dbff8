// The pair layer's states, its limits, and the one reader of a block's
// header (its count of definitions, its escape byte and the definitions),
// shared by the unpacker and by korpack's length count.
#pragma once

#include <cstddef>
#include <cstdint>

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
    // Each definition goes into `table` (reset at the block's escape byte),
    // and its code to `defined`.
    template <typename Defined>
    PairState take(PairState state, std::uint8_t byte, PairTable& table, Defined&& defined) {
        switch (state) {
            case PairState::COUNT:
                definitions_left_ = byte;
                ++blocks_;
                return PairState::ESCAPE;
            case PairState::ESCAPE:
                if (definitions_left_ == 0) return PairState::PASS_THROUGH;
                escape_ = byte;
                table.reset();
                return PairState::CODE;
            case PairState::CODE:
                code_ = byte;
                return PairState::LEFT;
            case PairState::LEFT:
                left_ = byte;
                return PairState::RIGHT;
            default:
                table.define(code_, left_, byte);
                defined(code_);
                ++definitions_;
                --definitions_left_;
                return definitions_left_ == 0 ? PairState::BODY : PairState::CODE;
        }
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
