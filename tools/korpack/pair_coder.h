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

// The pair counters of the coder, kept from one block to the next because
// clearing them is most of the work for a small block. One per thread.
class PairScratch {
  public:
    PairScratch();

  private:
    friend class PairReplacer;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> count_;
    std::vector<std::uint8_t> grown_mark_;
    std::vector<std::uint32_t> touched_;
};

// `commands` ends with the block's break (0x80) or the end code, so that
// no expansion goes on past it.
CodedBlock code_block(std::span<const std::uint8_t> commands, PairScratch& scratch);

}  // namespace korpack
