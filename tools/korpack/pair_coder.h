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

// `commands` ends with the block's break (0x80) or the end code, so that
// no expansion goes on past it.
CodedBlock code_block(std::span<const std::uint8_t> commands);

}  // namespace korpack
