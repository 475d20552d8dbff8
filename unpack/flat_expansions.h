// Host fast path: the expansion of a block's pairs laid out flat, each in
// a slot of its own, so that a body byte costs one lookup and one copy of
// fixed size. A packer defines each code once in a block; then every half
// that names a pair names one defined before it, so each pair is laid out
// as it is defined, from slots already final. A block that defines a code
// again (a later definition changes what earlier ones expand to) is laid
// out instead when its body first meets each pair, with the pairs it names.
// Expansions too long for a slot, or that loop, are not held and are left
// to the walk.
//
// A pair whose expansion, read from a command's start, is short commands
// (literal runs and repeats, nothing else, the last perhaps cut short)
// also gets what those commands output, laid out the same way, and the run
// layer's state after them: between commands such a byte goes to the
// window with one copy, the run layer fused into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "unpack/pair_table.h"
#include "unpack/run_layer.h"

namespace unpack {

class FlatExpansions {
  public:
    // The longest expansion held, and the head of each that is copied
    // whole for every body byte: most expansions are no longer.
    static constexpr std::size_t SLOT = 64;
    static constexpr std::size_t HEAD = 16;

    FlatExpansions();

    // A block with definitions begins: its table was just reset, so the
    // last block's pairs stand for themselves again.
    void begin_header(std::uint8_t escape);
    // Each definition as the block's header gives it, before `table`
    // takes it: a code that is a pair there already is defined again.
    void defined(const PairTable& table, std::uint8_t code, std::uint8_t left, std::uint8_t right) {
        if (table.is_pair(code)) {
            in_order_ = false;
            return;
        }
        pairs_[pair_count_++] = code;
        fused_[code] = false;
        if (in_order_) lay_out_in_order(code, left, right);
    }
    // The block's body begins with `table` final; the table stays where
    // it is until the body ends.
    void begin_body(const PairTable& table);

    // For a body byte: the length of its expansion, 0 for the escape
    // byte, a pair not laid out yet (see pending()) and one not held.
    [[nodiscard]] std::uint8_t body_length(std::uint8_t code) const { return body_length_[code]; }
    // The same for an expansion of at most HEAD bytes, 0 for a longer one.
    [[nodiscard]] std::uint8_t head_length(std::uint8_t code) const { return head_length_[code]; }
    // How far a body byte moves a literal run on: its head's length, or
    // for any other byte a step beyond any run.
    static constexpr std::uint32_t BEYOND_ANY_RUN = 1u << 16;
    [[nodiscard]] std::uint32_t step(std::uint8_t code) const { return step_[code]; }
    // SLOT bytes are readable; the first length(code) are the expansion.
    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const {
        return length_[code] <= HEAD ? heads_[code].data() : longs_[code].data();
    }
    // The first HEAD bytes of a body byte's expansion, SLOT readable.
    [[nodiscard]] const std::uint8_t* head(std::uint8_t code) const { return heads_[code].data(); }
    // A byte standing for itself, SLOT bytes readable.
    [[nodiscard]] const std::uint8_t* own(std::uint8_t value) const { return &own_[value]; }
    // For a body byte met between commands whose expansion is short
    // commands (see fuse_commands()): one more than the bytes they output;
    // 0 when it is not, or has not been looked at yet (commands_pending()).
    [[nodiscard]] std::uint8_t fused_length(std::uint8_t code) const { return fused_length_[code]; }
    // SLOT bytes are readable; the first fused_length(code) - 1 are the output.
    [[nodiscard]] const std::uint8_t* output(std::uint8_t code) const { return outputs_[code].data(); }
    // The run layer's state and count after them (its idle commands stay).
    [[nodiscard]] const RunRegisters& after(std::uint8_t code) const { return after_[code]; }

    [[nodiscard]] bool pending(std::uint8_t code) const { return layout_[code] == Layout::PENDING; }
    [[nodiscard]] bool commands_pending(std::uint8_t code) const { return !fused_[code]; }
    // Lays a pending pair out, and the pairs it names.
    void lay_out_now(std::uint8_t code) {
        if (layout_[code] == Layout::PENDING) resolve(code);
    }
    // Reads a code's expansion as commands, once per body.
    void fuse_commands(std::uint8_t code);

    // For the walk, which may meet the escape byte's own pair: the length
    // of the code's expansion, 0 when it is not held (or still pending).
    [[nodiscard]] std::uint8_t length(std::uint8_t code) const { return length_[code]; }
    // Copies a held expansion (or output, or part of one) of `length`
    // bytes, writing up to SLOT bytes at `to`.
    [[gnu::always_inline]] static void copy_slot(std::uint8_t* to, const std::uint8_t* slot,
                                                 std::size_t length) {
        if (length <= HEAD) {
            __builtin_memcpy(to, slot, HEAD);
        } else {
            __builtin_memcpy(to, slot, SLOT);
        }
    }

  private:
    enum class Layout : std::uint8_t { PENDING, ACTIVE, DONE };

    void stand_for_themselves();
    void set_length(std::uint8_t code, std::uint8_t length) {
        length_[code] = length;
        body_length_[code] = code == escape_ ? 0 : length;
        head_length_[code] = length <= HEAD ? body_length_[code] : 0;
        step_[code] = head_length_[code] != 0 ? head_length_[code] : BEYOND_ANY_RUN;
    }
    // Every half names a pair defined before this one in the block, or a
    // byte that is no pair yet: either way its slot is final. Most pairs
    // are short, and joined in registers: the pair defined next often
    // names this one, and a load that spans two stores would wait for both
    // to land.
    [[gnu::always_inline]] void lay_out_in_order(std::uint8_t code, std::uint8_t left, std::uint8_t right) {
        const std::size_t a = length_[left];
        const std::size_t b = length_[right];
        if (a == 0 || b == 0 || a + b > HEAD) {
            lay_out_long(code, left, right);
            return;
        }
        join_heads(heads_[code].data(), heads_[left].data(), a, heads_[right].data());
        set_length(code, static_cast<std::uint8_t>(a + b));
    }
    // The first HEAD bytes of `a` bytes and what follows them, from the
    // heads of the two: the pair defined next often names the one just
    // laid out, and a load that spans two stores would wait for both to
    // land.
    [[gnu::always_inline]] static void join_heads(std::uint8_t* to, const std::uint8_t* left, std::size_t a,
                                                  const std::uint8_t* right) {
        __extension__ using Head = unsigned __int128;
        static_assert(sizeof(Head) == HEAD);
        Head low = 0;
        __builtin_memcpy(&low, left, HEAD);
        if (a < HEAD) {
            Head high = 0;
            __builtin_memcpy(&high, right, HEAD);
            const unsigned shift = 8 * static_cast<unsigned>(a);
            low = (low & ((Head{1} << shift) - 1)) | high << shift;
        }
        __builtin_memcpy(to, &low, HEAD);
    }
    void lay_out_long(std::uint8_t code, std::uint8_t left, std::uint8_t right);
    void resolve(std::uint8_t code);
    // From the halves' bytes, SLOT readable, and their heads.
    void lay_out(std::uint8_t code, const std::uint8_t* const from[2], const std::uint8_t* const head[2],
                 const std::size_t count[2]);

    // The first HEAD bytes of every expansion, all of a short one, side by
    // side in 4 KiB: a body byte's head is one aligned move. A head may be
    // read a whole SLOT long, into the next: the last one has room behind
    // it. Longer expansions whole in a slot of their own, each twice its
    // longest apart, so that it is laid out with two moves of that size
    // and no bounds to mind.
    alignas(64) std::array<std::array<std::uint8_t, HEAD>, 256 + SLOT / HEAD> heads_{};
    alignas(64) std::array<std::array<std::uint8_t, 2 * SLOT>, 256> longs_{};
    alignas(64) std::array<std::array<std::uint8_t, SLOT>, 256> outputs_{};
    std::array<std::uint8_t, 256> length_{};
    std::array<std::uint8_t, 256> body_length_{};
    std::array<std::uint8_t, 256> head_length_{};
    std::array<std::uint32_t, 256> step_{};
    std::array<std::uint8_t, 256> fused_length_{};
    std::array<RunRegisters, 256> after_{};
    std::array<Layout, 256> layout_{};
    std::array<bool, 256> fused_{};
    // Each byte value, for literal halves, readable for a whole slot.
    std::array<std::uint8_t, 256 + SLOT> own_{};
    const PairTable* table_ = nullptr;
    std::uint8_t escape_ = 0;
    // Each pair is laid out as it is defined until a code is defined twice.
    bool in_order_ = true;
    // The codes defined since the last header began, each once (a header
    // cut short by the end of a stream may leave some): they are put back
    // to their own byte when the next begins.
    std::array<std::uint8_t, 256> pairs_{};
    std::size_t pair_count_ = 0;
};

}  // namespace unpack
