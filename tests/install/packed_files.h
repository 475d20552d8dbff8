// Bytes for the installer's tests: data that differs everywhere, packed
// streams of literal runs, and the KORVAL.DAT that holds a stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace install::testing {

using Bytes = std::vector<std::uint8_t>;

// Bytes without runs or repeats, the same for the same seed.
inline Bytes noise(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

inline void put_le(Bytes& file, std::size_t at, std::uint32_t value, int size) {
    if (file.size() < at + size) file.resize(at + size);
    for (int i = 0; i < size; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// KORVAL.DAT with locator word w, the stream offset field where w points
// and the stream at p (p may lie past the stream's own bytes).
inline Bytes korval_dat(std::uint16_t w, std::uint32_t p, const Bytes& stream, std::size_t file_size = 0) {
    Bytes file;
    put_le(file, 0, w, 2);
    put_le(file, 2, 0xBEEF, 2);
    put_le(file, static_cast<std::uint16_t>(w * 16 + 8), p, 4);
    if (file.size() < p) file.resize(p);
    file.insert(file.begin() + p, stream.begin(), stream.end());
    if (file_size != 0) file.resize(file_size);
    return file;
}

// A stream of raw literal data in an N=0 block, then the end code.
inline Bytes literal_stream(const Bytes& data) {
    Bytes s = {0x00, 0x00};
    for (std::size_t at = 0; at < data.size(); at += 16383) {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 16383);
        s.insert(s.end(), {static_cast<std::uint8_t>(0x40 + (n >> 8)), static_cast<std::uint8_t>(n)});
        s.insert(s.end(), data.begin() + at, data.begin() + at + n);
    }
    s.push_back(0x00);
    return s;
}

}  // namespace install::testing
