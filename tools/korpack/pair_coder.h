// The pair layer of the packed-stream format, from the packer's side: one
// block's run-layer commands, coded with byte pairs where that pays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korpack {

inline constexpr std::size_t MAX_DEFINITIONS = 255;

struct CodedBlock {
    std::vector<std::uint8_t> bytes;  // N, E, the definitions, the body
    std::size_t definitions = 0;
};

// The pair counters of the coder and its sequence, kept from one block to
// the next because setting them up is most of the work for a small block.
// One per thread.
class PairScratch {
  public:
    PairScratch();

  private:
    friend class PairReplacer;
    // A pair's occurrences, newest first, and how many of them still
    // stand; the top bit of the count marks a pair whose count grew in the
    // current step.
    struct Slot {
        std::uint32_t head;
        std::uint32_t count;
    };
    // One symbol of the sequence, and the occurrence of the pair it begins.
    struct Cell {
        std::uint32_t next;  // neighbours still in the sequence
        std::uint32_t prev;
        std::uint32_t occurrence;
        std::uint16_t sym;
    };
    // An occurrence stands while its cell still names it; one that no
    // longer does is passed over, so that taking a pair away from a cell
    // touches nothing but its count.
    struct Occurrence {
        std::uint32_t cell;
        std::uint32_t next;  // the next older one of the same pair
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> touched_;
    std::vector<Cell> cells_;
    std::vector<Occurrence> occurrences_;
};

// `commands` ends with the block's break (0x80) or the end code, so that
// no expansion goes on past it.
CodedBlock code_block(std::span<const std::uint8_t> commands, PairScratch& scratch);

}  // namespace korpack
