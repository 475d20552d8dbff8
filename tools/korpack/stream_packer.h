// A whole packed stream: the data cut into blocks, each block's run-layer
// commands pair-coded on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace korpack {

struct PackOptions {
    // Blocks range from the smallest size to the largest in steps of
    // size_step, each region of the data getting the size that packs it
    // best: small blocks suit data whose byte statistics shift (game
    // data), large ones text. Each size divides the next.
    std::size_t min_block_size = 2048;
    std::size_t max_block_size = 65536;
    std::size_t size_step = 2;
    // Each stretch of the largest size is run-coded once for each of these,
    // the number of equal bytes in a row from which a repeat command is
    // used, shorter runs being left to the pairs, and the smallest result
    // is kept: short runs are best as repeats in some data (tiles) and as
    // pairs in other (sprites). Its parts, coded as smaller blocks, try the
    // threshold that won for it and the last of these, which leaves short
    // runs to the pairs and keeps the decoder in its literal runs: trying
    // them all again there costs half as much time again for no smaller a
    // stream. A threshold is skipped where the stretch has no run of a
    // length between it and one already tried, since it would code it
    // alike.
    std::vector<std::size_t> min_repeats = {2, 4, 64};
    // The data is taken a window at a time (rounded up to a whole number of
    // the largest blocks), so memory does not grow with the input.
    std::size_t window_size = std::size_t{4} << 20;
    // Coding threads; 0 picks from the processors, at most MAX_THREADS.
    std::size_t threads = 0;
    // Told the bytes of the data packed so far, after each window.
    std::function<void(std::uint64_t)> progress = nullptr;
};

inline constexpr std::size_t MAX_THREADS = 8;

struct PackStats {
    std::size_t blocks = 0;
    std::size_t definitions = 0;
};

// Fills the span with the next bytes of the data and returns how many; 0
// only at its end.
using ReadData = std::function<std::size_t(std::span<std::uint8_t>)>;
using WriteStream = std::function<void(std::span<const std::uint8_t>)>;

// Packs the data as it comes, handing the stream on a window at a time.
PackStats pack_stream(const ReadData& read, const WriteStream& write, const PackOptions& options = {});

std::vector<std::uint8_t> pack_stream(std::span<const std::uint8_t> data, const PackOptions& options = {},
                                      PackStats* stats = nullptr);

}  // namespace korpack
