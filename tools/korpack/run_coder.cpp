/*
 * Walks the data run by run and turns it into command bytes. A run that reaches the threshold
 * becomes a repeat; shorter ones gather from literal_start on and are flushed as one literal
 * stretch before the next repeat, or at the end. Lengths above LONG_RUN_MAX are spread over
 * several commands.
 */
#include "tools/korpack/run_coder.h"

#include <algorithm>

namespace korpack {

namespace {

void put_literal(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), LONG_RUN_MAX);
        if (n <= SHORT_RUN_MAX) {
            out.push_back(static_cast<std::uint8_t>(n));
        } else {
            // n is at most 16383, so its high part stays below 0x40 and leaves the command bits
            // alone: a length of 300 gives 0x41, 0x2C.
            out.push_back(static_cast<std::uint8_t>(LONG_LITERAL + (n >> 8)));
            out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        }
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes = bytes.subspan(n);
    }
}

void put_repeat(std::uint8_t value, std::size_t count, std::vector<std::uint8_t>& out) {
    while (count > 0) {
        const std::size_t n = std::min(count, LONG_RUN_MAX);
        if (n <= SHORT_RUN_MAX) {
            out.push_back(static_cast<std::uint8_t>(NEW_BLOCK + n));
        } else {
            out.push_back(static_cast<std::uint8_t>(LONG_REPEAT + (n >> 8)));
            out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        }
        out.push_back(value);
        count -= n;
    }
}

}  // namespace

std::size_t encode_runs(std::span<const std::uint8_t> data, std::size_t min_repeat,
                        std::vector<std::uint8_t>& commands) {
    std::size_t shortest = SIZE_MAX;
    std::size_t literal_start = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i]) ++run;
        if (run >= min_repeat) {
            put_literal(data.subspan(literal_start, i - literal_start), commands);
            put_repeat(data[i], run, commands);
            shortest = std::min(shortest, run);
            literal_start = i + run;
        }
        i += run;
    }
    // An empty rest writes nothing, so data ending in a repeat gets no zero byte, which would read
    // as END_OF_STREAM.
    put_literal(data.subspan(literal_start), commands);
    return shortest;
}

}  // namespace korpack
