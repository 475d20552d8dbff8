// Flat copies of the expansions of a block's table, made once when the
// block's body begins, so most body bytes cost one lookup and one copy.
// Entries that are too long for it, or that loop, are left to the walk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "install/unpack/byte_copy.h"
#include "install/unpack/pair_table.h"

namespace unpack {

class ExpansionCache {
  public:
    static constexpr std::size_t MAX_LENGTH = 256;
    static constexpr std::size_t ARENA_SIZE = 16384;

    void build(const PairTable& table);

    // 0 when the entry's expansion is not held.
    [[nodiscard]] std::uint16_t length(std::uint8_t code) const { return length_[code]; }
    // Readable for the length rounded up to whole strides.
    [[nodiscard]] const std::uint8_t* bytes(std::uint8_t code) const { return arena_.data() + offset_[code]; }

  private:
    enum class Mark : std::uint8_t { UNSEEN, ACTIVE, DONE };

    void visit(const PairTable& table, std::uint8_t root);
    void finish(const PairTable& table, std::uint8_t code);
    bool half_span(const Half& half, const std::uint8_t*& from, std::size_t& count) const;

    // Bytes 0 to 255 stand for themselves at their own offsets; pair
    // expansions follow, with a stride of slack at the end.
    std::array<std::uint8_t, 256 + ARENA_SIZE + STRIDE> arena_{};
    std::array<std::uint16_t, 256> offset_{};
    std::array<std::uint16_t, 256> length_{};
    std::array<Mark, 256> mark_{};
    std::array<std::uint8_t, 256> path_{};
    std::size_t used_ = 256;
};

}  // namespace unpack
