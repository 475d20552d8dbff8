// Writes a KORVAL.DAT whose stream unpacks to a given number of bytes
// (1 GiB unless told otherwise) from long repeat runs: a few hundred KiB
// of input that yield far more than any buffer, for measuring that the
// decoder's memory does not grow with its output.
//   make_long_stream FILE [BYTES]
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_long_stream FILE [BYTES]\n";
        return 2;
    }
    std::uint64_t left = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::uint64_t{1} << 30;
    std::vector<std::uint8_t> dat = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0x00, 0x00};
    std::uint8_t value = 0;
    while (left > 0) {
        const std::uint64_t n = left < 16383 ? left : 16383;
        dat.push_back(static_cast<std::uint8_t>(0xC0 + (n >> 8)));
        dat.push_back(static_cast<std::uint8_t>(n & 0xFF));
        dat.push_back(value++);
        left -= n;
    }
    dat.push_back(0x00);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
    return out ? 0 : 1;
}
