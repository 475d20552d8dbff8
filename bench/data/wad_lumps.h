// Real game data that packs poorly: the sprites and the sound samples of
// the WAD files of the games installed here (Debian's freedoom has two),
// in the order each file's directory lists them, file after file in
// sorted order. Pictures as columns of palette indexes and 8-bit sound
// leave a byte-pair or LZ coder little to take: 60 to 75 % of their size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_data {

struct WadLumps {
    std::vector<std::uint8_t> bytes;
    std::size_t files = 0;    // WAD files read
    std::size_t sprites = 0;  // lumps between S_START and S_END
    std::size_t sounds = 0;   // digital sound lumps (DS...)
};

// The lumps of every WAD file under `root`, up to `size` bytes.
[[nodiscard]] WadLumps sprites_and_sounds(const std::filesystem::path& root, std::uint64_t size);

}  // namespace bench_data
