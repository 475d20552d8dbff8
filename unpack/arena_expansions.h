// The DOS build's fast path: the expansions of a block's codes, laid out
// one after the other in an arena of fixed size when its body begins, so
// that a body byte costs one lookup and one whole copy. An expansion too
// long for the arena's rest, one whose chain loops, or one with more bytes
// that may be commands outputting nothing than the walk allows, is not
// held and is left to the walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"
#include "unpack/output_window.h"
#include "unpack/pair_layer.h"
#include "unpack/pair_table.h"
#include "unpack/window_cursor.h"

namespace unpack {

class ArenaExpansions {
  public:
    // Room for the block's expansions, and the longest one held.
    static constexpr std::size_t ARENA_SIZE = 16384;
    static constexpr std::size_t MAX_LENGTH = 2048;

    // Forgets the last block's expansions and lays out those of the codes
    // that are pairs in `table`.
    void begin_block(const PairTable& table, std::uint8_t escape);

    // What a body byte stands for: 0 for the escape byte and for a code
    // not held.
    [[nodiscard]] std::uint16_t body_length(std::uint8_t code) const { return body_length_[code]; }
    [[nodiscard]] std::uint8_t escape() const { return escape_; }

    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const { return arena_.data() + offset_[code]; }
    // A byte standing for itself.
    [[nodiscard]] const std::uint8_t* own(std::uint8_t value) const { return arena_.data() + value; }

    // The expansion of a code for the walk, empty when it is not held or
    // when the walk's checks, its chain now at `chain` and its idle
    // commands at `idle`, could fire inside it: its chain of pairs must
    // stay within the limit, and the bytes that could make commands that
    // output nothing must not be enough to pass theirs.
    [[nodiscard]] ConstBuffer held(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) const;

    // Inside a literal run of `left` bytes more: the body bytes from `at`
    // on that stand for themselves go from `raw` to the window a stretch at
    // a time, and each code laid out here goes whole from the arena, while
    // they fit in the run and leave the window room for one expansion. It
    // stops at anything else (an escape, a code not laid out yet or not
    // held, one longer than the run's rest), which it leaves to the plain
    // walk, and returns where. `to` is committed before and goes on behind
    // it. The DOS build's loop is a 386 one of its own
    // (arena_literals_far.cpp); the host test build's says the same in C++
    // (arena_literals_near.cpp).
    std::size_t copy_literals(ConstBuffer raw, std::size_t at, std::uint16_t& left, OutputWindow& out,
                              WindowCursor& to);

  private:
    enum class Mark : std::uint8_t { UNSEEN, ACTIVE, HELD, NOT_HELD };

    // Lays out the code's expansion, and first those of the pairs it names.
    void lay_out(const PairTable& table, std::uint8_t code);
    void finish(const PairTable& table, std::uint8_t code);
    // Moves `count` arena bytes from one offset to another, further on:
    // one string move in the DOS build, beside copy_literals.
    void copy_in_arena(std::size_t to, std::size_t from, std::size_t count);

    // How far a body byte takes copy_literals, in output: 1 for a byte
    // that stands for itself, a held code's length up to 255, else 0.
    // First, as the table the DOS loop's XLAT reads.
    std::array<std::uint8_t, 256> literal_step_{};
    // For the DOS loop, which reaches them from the table above: where the
    // raw bytes end, and the last place in the window's segment at which
    // a stretch may begin.
    std::uint16_t far_raw_end_ = 0;
    std::uint16_t far_room_limit_ = 0;
    // Bytes 0 to 255 stand for themselves at their own offsets; the
    // block's expansions follow.
    std::array<std::uint8_t, 256 + ARENA_SIZE> arena_{};
    std::size_t used_ = 0;
    std::array<std::uint16_t, 256> offset_{};
    std::array<std::uint16_t, 256> length_{};
    std::array<std::uint16_t, 256> body_length_{};
    // Pairs on the longest chain below and including the code.
    std::array<std::uint8_t, 256> depth_{};
    // Bytes 0x00 and 0x80 in the expansion: only a block break (0x80) or
    // a length byte 0x00 makes a command that outputs nothing, so handing
    // the expansion on makes at most one more of those than this.
    std::array<std::uint8_t, 256> quiet_{};
    std::array<Mark, 256> mark_{};
    // The codes being laid out, each waiting for the pairs it names.
    std::array<std::uint8_t, 256> path_{};
    std::uint8_t escape_ = 0;
};

}  // namespace unpack
