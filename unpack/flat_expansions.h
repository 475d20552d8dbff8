// Host fast path: the expansion of every code of a block laid out flat in
// a slot of its own, so that a body byte costs one lookup and one copy of
// fixed size. Built when the block's body begins, walking only the codes
// the block defines; expansions too long for a slot, or that loop, are
// not held and are left to the walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "unpack/pair_table.h"

namespace unpack {

class FlatExpansions {
  public:
    // The longest expansion held, and the most copied for a short one.
    static constexpr std::size_t SLOT = 64;
    static constexpr std::size_t SHORT = 32;

    FlatExpansions();

    // Told each code as the block defines it, in order, before build().
    void defined(std::uint8_t code) {
        defined_[defined_count_] = code;
        defined_count_ = (defined_count_ + 1) & 0xFF;
    }
    void build(const PairTable& table, std::uint8_t escape);

    // 0 when the expansion is not held.
    [[nodiscard]] std::uint8_t length(std::uint8_t code) const { return length_[code]; }
    // Pairs on the longest chain below and including the code (0 for a
    // byte that is no pair): the walk, which counts chains to catch loops,
    // may use a held expansion only where the chain would not reach its
    // limit inside it.
    [[nodiscard]] std::uint8_t depth(std::uint8_t code) const { return depth_[code]; }
    // As length(), and 0 for the escape byte too: what a body byte may
    // take without looking at it further.
    [[nodiscard]] std::uint8_t body_length(std::uint8_t code) const { return body_length_[code]; }
    // SLOT bytes are readable; the first length(code) are the expansion.
    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const { return slots_[code].data(); }

    // Copies the expansion of a code whose length is held, writing up to
    // SLOT bytes at `to`.
    static void copy_slot(std::uint8_t* to, const std::uint8_t* slot, std::size_t length) {
        if (length <= 16) {
            __builtin_memcpy(to, slot, 16);
        } else if (length <= SHORT) {
            __builtin_memcpy(to, slot, SHORT);
        } else {
            __builtin_memcpy(to, slot, SLOT);
        }
    }

  private:
    enum class Mark : std::uint8_t { UNSEEN, ACTIVE, DONE };

    bool build_in_order(const PairTable& table);
    void resolve(const PairTable& table, std::uint8_t code);
    void lay_out(std::uint8_t code, const std::uint8_t* const from[2], const std::size_t count[2],
                 const std::uint8_t depth[2]);
    // Twice a slot apart, so an expansion is laid out with two whole-slot
    // moves and no bounds to mind.
    alignas(64) std::array<std::array<std::uint8_t, 2 * SLOT>, 256> slots_{};
    std::array<std::uint8_t, 256> length_{};
    std::array<std::uint8_t, 256> body_length_{};
    std::array<std::uint8_t, 256> depth_{};
    std::array<Mark, 256> mark_{};
    // Each byte value, for literal halves, readable for a whole slot.
    std::array<std::uint8_t, 256 + SLOT> own_{};
    // The codes that were pairs at the last build, whose slots are put
    // back to their own byte at the next.
    std::array<std::uint8_t, 256> pairs_{};
    std::size_t pair_count_ = 0;
    // The codes of the block being read, in the order of their definitions
    // (a block has at most 255), and for each code the build that last laid
    // it out.
    std::array<std::uint8_t, 256> defined_{};
    std::size_t defined_count_ = 0;
    std::array<std::uint32_t, 256> built_{};
    std::uint32_t builds_ = 0;
};

}  // namespace unpack
