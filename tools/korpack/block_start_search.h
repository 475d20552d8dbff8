// Finds, in raw bytes of a packed stream, where a block seems to begin: a
// count of at least MANY_DEFINITIONS, an escape byte, and that many
// definitions whose codes all differ. A block's codes differ whatever
// packed it, but bytes of a body almost never do for this many: a search
// for one begins in a body and stops at the next block that has as many.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korpack {

inline constexpr unsigned MANY_DEFINITIONS = 96;
// A header's count, escape byte and definitions.
inline constexpr std::size_t LONGEST_HEADER = 2 + 3 * 255;

// The rule, for one place: `bytes` begin with such a header.
[[nodiscard]] bool seems_block_start(std::span<const std::uint8_t> bytes);

// The same rule for every place at once, in time linear in the bytes.
class BlockStartSearch {
  public:
    // The first place below `before` where `bytes` begin such a header
    // whole. At most 65,535 bytes.
    [[nodiscard]] std::optional<std::size_t> first(std::span<const std::uint8_t> bytes, std::size_t before);

  private:
    // For the bytes every third from a place on: the first place where
    // one repeats an earlier one.
    std::vector<std::uint16_t> repeat_;
    std::array<std::array<std::uint16_t, 256>, 3> next_{};
};

}  // namespace korpack
