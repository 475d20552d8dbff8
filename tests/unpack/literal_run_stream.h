// A stream for the decoders' loops inside literal runs: one block whose
// pairs stand for 2 to 256 bytes (the DOS loop takes codes of up to 255
// bytes itself), a body of long literal runs, and runs either side of the
// length from which the DOS build's own loop is used (64), full of bytes
// that stand for themselves, codes and escaped bytes; expansions that
// cross a run's end become the commands after it. A chunk of it yields
// more than a window.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace unpack::testing {

// With `crossing`, a run's last code may reach past its end, the rest
// going on as commands; without, every run ends with its last item and
// the stream with its end code.
inline std::vector<std::uint8_t> literal_run_stream(std::uint32_t seed, std::size_t runs, bool crossing) {
    std::mt19937 rng(seed);
    constexpr std::uint8_t ESCAPE = 0xEE;
    // 0xD1 'A' 'B' (2), each doubling to 0xD7 (128); 0xE1 to 0xE8 add
    // them up: 192, 224, 240, 248, 252, 254, then a byte more each, 255
    // and 256.
    struct Pair {
        std::uint8_t code, left, right;
        std::uint16_t length;
    };
    static constexpr Pair PAIRS[] = {
        {0xD1, 'A', 'B', 2},     {0xD2, 0xD1, 0xD1, 4},   {0xD3, 0xD2, 0xD2, 8},   {0xD4, 0xD3, 0xD3, 16},
        {0xD5, 0xD4, 0xD4, 32},  {0xD6, 0xD5, 0xD5, 64},  {0xD7, 0xD6, 0xD6, 128}, {0xE1, 0xD7, 0xD6, 192},
        {0xE2, 0xE1, 0xD5, 224}, {0xE3, 0xE2, 0xD4, 240}, {0xE4, 0xE3, 0xD3, 248}, {0xE5, 0xE4, 0xD2, 252},
        {0xE6, 0xE5, 0xD1, 254}, {0xE7, 0xE6, 'C', 255},  {0xE8, 0xE7, 'D', 256},
    };
    std::vector<std::uint8_t> s = {static_cast<std::uint8_t>(std::size(PAIRS)), ESCAPE};
    for (const Pair& p : PAIRS) s.insert(s.end(), {p.code, p.left, p.right});
    static constexpr std::uint16_t LENGTHS[] = {1, 2, 63, 64, 65, 300, 4000, 16383};
    for (std::size_t r = 0; r < runs; ++r) {
        const std::uint16_t length = LENGTHS[rng() % std::size(LENGTHS)];
        // The run's command, escaped: 0x40 and up are long literal runs.
        s.insert(s.end(), {ESCAPE, static_cast<std::uint8_t>(0x40 + (length >> 8)), ESCAPE,
                           static_cast<std::uint8_t>(length & 0xFF)});
        for (std::uint32_t out = 0; out < length;) {
            const unsigned pick = rng() % 10;
            const Pair& pair = PAIRS[rng() % std::size(PAIRS)];
            if (pick < 3 && (crossing || out + pair.length <= length)) {
                s.push_back(pair.code);
                out += pair.length;
            } else if (pick < 5) {
                // An escaped byte, never the end code should the run be over.
                s.insert(s.end(), {ESCAPE, static_cast<std::uint8_t>(1 + rng() % 255)});
                ++out;
            } else {
                // Bytes that stand for themselves, in a stretch.
                for (unsigned k = 1 + rng() % 40; k > 0 && out < length; --k, ++out)
                    s.push_back(static_cast<std::uint8_t>(0x20 + rng() % 0x60));
            }
        }
    }
    s.insert(s.end(), {ESCAPE, 0x00, 0x00});
    return s;
}

}  // namespace unpack::testing
