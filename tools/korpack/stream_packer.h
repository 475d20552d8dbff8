// A whole packed stream: the data cut into blocks, each block's run-layer
// commands pair-coded on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korpack {

struct PackOptions {
    // Blocks span from the smallest size to the largest in steps of two,
    // each region of the data getting the size that packs it best: small
    // blocks suit data whose byte statistics shift, large ones text.
    std::size_t min_block_size = 4096;
    std::size_t max_block_size = 131072;
    // Equal bytes in a row from which a repeat command is used; shorter
    // runs are left to the pairs, which pack them better.
    std::size_t min_repeat = 16;
};

struct PackStats {
    std::size_t blocks = 0;
    std::size_t definitions = 0;
};

std::vector<std::uint8_t> pack_stream(std::span<const std::uint8_t> data, const PackOptions& options = {},
                                      PackStats* stats = nullptr);

}  // namespace korpack
