// The pair layer's table: for each byte value, either no pair (the byte
// stands for itself) or a left and a right half.
#pragma once

#include <array>
#include <cstdint>

namespace unpack {

enum class HalfKind : std::uint8_t {
    NOT_A_PAIR = 0,  // only in a left half
    LITERAL = 1,
    REFERENCE = 2,
};

struct Half {
    std::uint8_t value;
    HalfKind kind;
};

struct PairEntry {
    Half left;
    Half right;
};

class PairTable {
  public:
    // Every entry stands for its own byte again.
    void reset();

    [[nodiscard]] bool is_pair(std::uint8_t code) const {
        return entries_[code].left.kind != HalfKind::NOT_A_PAIR;
    }
    [[nodiscard]] const PairEntry& entry(std::uint8_t code) const { return entries_[code]; }

    // Each half becomes a reference when its byte names a pair, judged on
    // the table as it was before this definition.
    void define(std::uint8_t code, std::uint8_t left, std::uint8_t right) {
        const HalfKind left_kind = is_pair(left) ? HalfKind::REFERENCE : HalfKind::LITERAL;
        const HalfKind right_kind = is_pair(right) ? HalfKind::REFERENCE : HalfKind::LITERAL;
        entries_[code] = PairEntry{Half{left, left_kind}, Half{right, right_kind}};
    }

  private:
    std::array<PairEntry, 256> entries_{};
};

}  // namespace unpack
