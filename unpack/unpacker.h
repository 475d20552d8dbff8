// The packed-stream decoder: the pair layer over the run layer, fed one
// chunk of raw bytes at a time with every state carried between chunks.
// It reads only the chunk it is given and writes only its output window.
// The host build adds a fast path (flat expansions of a block's pairs and
// a body decoder over them); the DOS build decodes by the plain walk alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if !KT_DOS_BUILD
#include "unpack/fast_body.h"
#include "unpack/flat_expansions.h"
#endif
#include "unpack/output_window.h"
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

enum class FeedResult : std::uint8_t {
    MORE,   // the chunk is used up; the stream goes on
    ENDED,  // a byte arrived after the end code
    // An expansion's chain of pairs outgrew any table without loops, or
    // it ran through more commands that output nothing than a packer writes.
    LOOPING,
};

class Unpacker {
  public:
    // A table without loops holds at most 255 pairs on one chain.
    static constexpr std::size_t MAX_CHAIN = 256;
    // Pairs nesting 255 deep can stand for 2^255 bytes; made of block
    // breaks or empty runs they would keep the decoder busy for ever
    // without output. A packer writes at most a few of those per byte.
    static constexpr std::uint32_t MAX_IDLE_COMMANDS = 256;

    FeedResult feed(ConstBuffer chunk, OutputWindow& out);

    // Back to the start of a stream, in place: the object may be too large
    // for a temporary on a small stack.
    void reset();

    [[nodiscard]] PairState state() const { return state_; }
    [[nodiscard]] std::uint32_t blocks() const { return blocks_; }
    [[nodiscard]] std::uint32_t definitions() const { return definitions_; }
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
    // Body bytes the fast path took itself (none in the DOS build).
    std::size_t take_fast(ConstBuffer raw, OutputWindow& out);
    // The expansion of a pair held flat, empty when it must be walked: also
    // when the walk's chain or idle-command count, now at `chain` and
    // `idle`, could reach its limit inside it.
    [[nodiscard]] ConstBuffer held_expansion(std::uint8_t code, std::uint16_t chain,
                                             std::uint32_t idle) const;

    PairState state_ = PairState::COUNT;
    // What the run layer asked for while the current raw byte was handled.
    RunSignal signal_ = RunSignal::NONE;
    std::uint8_t definitions_left_ = 0;
    std::uint8_t escape_ = 0;
    std::uint8_t code_ = 0;
    std::uint8_t left_ = 0;
    std::uint32_t blocks_ = 0;
    std::uint32_t definitions_ = 0;
    std::uint32_t stream_bytes_ = 0;
    RunLayer run_;
    PairTable table_;
    std::array<Pending, MAX_CHAIN> stack_{};
#if !KT_DOS_BUILD
    FlatExpansions flat_;
#endif
};

}  // namespace unpack
