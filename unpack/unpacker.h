// The packed-stream decoder: the pair layer over the run layer, fed one
// chunk of raw bytes at a time with every state carried between chunks.
// It reads only the chunk it is given and writes only its output window.
// Each build's fast path sits behind one seam (fast_path.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"
#include "unpack/fast_path.h"
#include "unpack/output_window.h"
#include "unpack/pair_layer.h"
#include "unpack/pair_table.h"
#include "unpack/run_layer.h"

namespace unpack {

enum class FeedResult : std::uint8_t {
    MORE,   // the chunk is used up; the stream goes on
    ENDED,  // a byte arrived after the end code
    // An expansion's chain of pairs outgrew any table without loops, or
    // it ran through more commands that output nothing than a packer writes.
    LOOPING,
};

class Unpacker {
  public:
    FeedResult feed(ConstBuffer chunk, OutputWindow& out);

    // Back to the start of a stream, in place: the object may be too large
    // for a temporary on a small stack.
    void reset();

    [[nodiscard]] PairState state() const { return state_; }
    // Where a fresh decoder stands, but for its counts: the next raw byte
    // is a block's count, and the run layer waits for a command.
    [[nodiscard]] bool between_blocks() const {
        return state_ == PairState::COUNT && run_.state() == RunState::COMMAND;
    }
    [[nodiscard]] std::uint32_t blocks() const { return header_.blocks(); }
    [[nodiscard]] std::uint32_t definitions() const { return header_.definitions(); }
    // Raw bytes taken so far; once the stream has ended, its length up to
    // and including the end code's byte.
    [[nodiscard]] std::uint32_t stream_bytes() const { return stream_bytes_; }

  private:
    struct Pending {
        Half half;
        std::uint16_t chain;  // pairs above it, its own holder included
    };

    bool expand(std::uint8_t code, OutputWindow& out);
    void hand_on(ConstBuffer bytes, OutputWindow& out);
    void enter_state(PairState next);

    PairState state_ = PairState::COUNT;
    // What the run layer asked for while the current raw byte was handled.
    RunSignal signal_ = RunSignal::NONE;
    BlockHeader header_;
    std::uint32_t stream_bytes_ = 0;
    RunLayer run_;
    PairTable table_;
    std::array<Pending, MAX_CHAIN> stack_{};
    FastPath fast_;
};

}  // namespace unpack
