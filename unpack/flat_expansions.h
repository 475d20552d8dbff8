// Host fast path: the expansion of a block's pairs laid out flat, each in
// a slot of its own, so that a body byte costs one lookup and one copy of
// fixed size. Nothing is laid out when the body begins: a pair is laid
// out when the body first meets it (with the pairs it names), so a block
// pays only for the pairs its body uses. Expansions too long for a slot,
// or that loop, are not held and are left to the walk.
//
// A pair whose expansion, read from a command's start, is whole short
// commands (literal runs and repeats, nothing else) also gets what those
// commands output, laid out the same way: between commands such a byte
// goes to the window with one copy, the run layer fused into it.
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
    static constexpr std::size_t SHORT_SLOT = 16;

    FlatExpansions();

    // Told each code as the block defines it, before begin_body().
    void defined(std::uint8_t code) {
        if (seen_[code] == epoch_) return;
        seen_[code] = epoch_;
        defined_[defined_count_++] = code;
    }
    // The block's body begins with `table` final; the table stays where
    // it is until the body ends.
    void begin_body(const PairTable& table, std::uint8_t escape);

    // For a body byte: the length of its expansion, 0 for the escape
    // byte, a pair not laid out yet (see pending()) and one not held.
    [[nodiscard]] std::uint8_t body_length(std::uint8_t code) const { return body_length_[code]; }
    // SLOT bytes are readable; the first length(code) are the expansion.
    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const {
        return length_[code] <= SHORT_SLOT ? shorts_[code].data() : longs_[code].data();
    }
    // For a body byte met between commands: the bytes its expansion
    // outputs when it is whole short commands, 0 when it is not or has not
    // been looked at yet (see commands_pending()).
    [[nodiscard]] std::uint8_t output_length(std::uint8_t code) const { return output_length_[code]; }
    // SLOT bytes are readable; the first output_length(code) are the output.
    [[nodiscard]] const std::uint8_t* output(std::uint8_t code) const { return outputs_[code].data(); }

    [[nodiscard]] bool pending(std::uint8_t code) const { return layout_[code] == Layout::PENDING; }
    [[nodiscard]] bool commands_pending(std::uint8_t code) const { return !fused_[code]; }
    // Lays a pending pair out, and the pairs it names.
    void lay_out_now(std::uint8_t code);
    // Reads a code's expansion as commands, once per body.
    void fuse_commands(std::uint8_t code);

    // For the walk, which may meet the escape byte's own pair: the length
    // of the code's expansion, 0 when it is not held (or still pending).
    [[nodiscard]] std::uint8_t length(std::uint8_t code) const { return length_[code]; }
    // Pairs on the longest chain below and including the code (0 for a
    // byte that is no pair): the walk, which counts chains to catch loops,
    // may use a held expansion only where the chain would not reach its
    // limit inside it.
    [[nodiscard]] std::uint8_t depth(std::uint8_t code) const { return depth_[code]; }

    // Copies the held expansion of a body byte, `length` bytes, writing up
    // to SLOT bytes at `to`. Most are a few bytes: one move of 8 is what
    // they cost.
    void copy_expansion(std::uint8_t* to, std::uint8_t code, std::size_t length) const {
        if (length <= 8) [[likely]] {
            __builtin_memcpy(to, shorts_[code].data(), 8);
        } else if (length <= SHORT_SLOT) {
            __builtin_memcpy(to, shorts_[code].data(), SHORT_SLOT);
        } else {
            copy_slot(to, longs_[code].data(), length);
        }
    }
    // Copies a held expansion (or output) of `length` bytes, writing up to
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
    enum class Layout : std::uint8_t { PENDING, ACTIVE, DONE };

    void stand_for_themselves();
    void set_length(std::uint8_t code, std::uint8_t length);
    void resolve(std::uint8_t code);
    void lay_out(std::uint8_t code, const std::uint8_t* const from[2], const std::size_t count[2],
                 const std::uint8_t depth[2]);

    // Expansions of up to SHORT_SLOT bytes, most of them, close together,
    // and the longer ones; each twice its longest apart, so that it is laid
    // out with two moves of that size and no bounds to mind. A slot may be
    // read a whole SLOT long: the last short one has room behind it.
    alignas(64) std::array<std::array<std::uint8_t, 2 * SHORT_SLOT>, 256 + 2> shorts_{};
    alignas(64) std::array<std::array<std::uint8_t, 2 * SLOT>, 256> longs_{};
    alignas(64) std::array<std::array<std::uint8_t, SLOT>, 256> outputs_{};
    std::array<std::uint8_t, 256> length_{};
    std::array<std::uint8_t, 256> body_length_{};
    std::array<std::uint8_t, 256> output_length_{};
    std::array<std::uint8_t, 256> depth_{};
    std::array<Layout, 256> layout_{};
    std::array<bool, 256> fused_{};
    // Each byte value, for literal halves, readable for a whole slot.
    std::array<std::uint8_t, 256 + SLOT> own_{};
    const PairTable* table_ = nullptr;
    std::uint8_t escape_ = 0;
    // The pairs of the body under way, put back to their own byte when the
    // next body begins.
    std::array<std::uint8_t, 256> pairs_{};
    std::size_t pair_count_ = 0;
    // The codes the block being read defines, each once: `seen_` holds the
    // header a code was last listed in. A header cut short by the end of a
    // stream leaves codes that are no pairs of the next; they are passed over.
    std::array<std::uint8_t, 256> defined_{};
    std::size_t defined_count_ = 0;
    std::array<std::uint32_t, 256> seen_{};
    std::uint32_t epoch_ = 1;
};

}  // namespace unpack
