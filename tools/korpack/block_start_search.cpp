#include "tools/korpack/block_start_search.h"

#include <algorithm>

namespace korpack {

namespace {

constexpr std::uint16_t NOWHERE = 0xFFFF;

}  // namespace

bool seems_block_start(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] < MANY_DEFINITIONS) return false;
    const std::size_t count = bytes[0];
    if (bytes.size() < 2 + 3 * count) return false;
    std::array<bool, 256> seen{};
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t code = bytes[2 + 3 * k];
        if (seen[code]) return false;
        seen[code] = true;
    }
    return true;
}

// From the end back: the codes from place t on repeat first where the
// code at t comes again, or where those from t + 3 on repeat, whichever
// is sooner. A header at q has its codes at q + 2, q + 5, ...
std::optional<std::size_t> BlockStartSearch::first(std::span<const std::uint8_t> bytes, std::size_t before) {
    const std::size_t size = bytes.size();
    repeat_.resize(size);
    for (auto& next : next_) next.fill(NOWHERE);
    for (std::size_t t = size; t-- > 0;) {
        std::uint16_t& next = next_[t % 3][bytes[t]];
        const std::uint16_t later = t + 3 < size ? repeat_[t + 3] : NOWHERE;
        repeat_[t] = std::min(later, next);
        next = static_cast<std::uint16_t>(t);
    }
    const std::size_t last = std::min(before, size >= 2 ? size - 2 : 0);
    for (std::size_t q = 0; q < last; ++q) {
        const std::size_t count = bytes[q];
        const std::size_t codes = q + 2;
        // The last code's place comes before the first repeat, and the
        // whole header lies within the bytes.
        const bool seems = (count >= MANY_DEFINITIONS) & (codes + 3 * count <= size) &
                           (repeat_[codes] > codes + 3 * (count - 1));
        if (seems) [[unlikely]]
            return q;
    }
    return std::nullopt;
}

}  // namespace korpack
