// The DOS build's fast path: the expansions of the codes a block's body
// uses, laid out one after the other in an arena of fixed size the first
// time the body meets each code, so that a body byte costs one lookup and
// one whole copy. An expansion too long for the arena's rest, one whose
// chain loops, or one with more bytes that may be commands outputting
// nothing than the walk allows, is not held and is left to the walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"
#include "unpack/pair_layer.h"
#include "unpack/pair_table.h"

namespace unpack {

class ArenaExpansions {
  public:
    // Room for the block's expansions, and the longest one held.
    static constexpr std::size_t ARENA_SIZE = 16384;
    static constexpr std::size_t MAX_LENGTH = 2048;

    // Forgets the last block's expansions; the codes that are pairs in
    // `table` are laid out as the body meets them.
    void begin_block(const PairTable& table, std::uint8_t escape);

    // What a body byte stands for, once laid out: 0 for the escape byte,
    // for a code not laid out yet (unseen()) and for one not held.
    [[nodiscard]] std::uint16_t body_length(std::uint8_t code) const { return body_length_[code]; }
    [[nodiscard]] bool unseen(std::uint8_t code) const { return mark_[code] == Mark::UNSEEN; }
    [[nodiscard]] std::uint8_t escape() const { return escape_; }
    // Lays out the code's expansion, and first those of the pairs it names.
    void lay_out(const PairTable& table, std::uint8_t code);

    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const { return arena_.data() + offset_[code]; }
    // A byte standing for itself.
    [[nodiscard]] const std::uint8_t* own(std::uint8_t value) const { return arena_.data() + value; }

    // The expansion of a code for the walk, empty when it is not held or
    // when the walk's checks, its chain now at `chain` and its idle
    // commands at `idle`, could fire inside it: its chain of pairs must
    // stay within the limit, and the bytes that could make commands that
    // output nothing must not be enough to pass theirs.
    [[nodiscard]] ConstBuffer held(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) const;

  private:
    enum class Mark : std::uint8_t { UNSEEN, ACTIVE, HELD, NOT_HELD };

    void finish(const PairTable& table, std::uint8_t code);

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
