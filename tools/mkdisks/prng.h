// A small fixed-seed generator, so the demo set comes out the same on every
// machine and compiler (the standard distributions do not promise that).
#pragma once

#include <cstdint>

namespace mkdisks {

class Prng {
  public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}

    // SplitMix64.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A value from 0 to bound - 1; the bias is irrelevant at these sizes.
    std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }

  private:
    std::uint64_t state_;
};

}  // namespace mkdisks
