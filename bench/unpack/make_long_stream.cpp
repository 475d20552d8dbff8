// Writes a KORVAL.DAT whose stream unpacks to a given number of bytes
// (1 GiB unless told otherwise) from repeat runs, for measuring that the
// decoder's memory does not grow with its output. Its blocks each define
// 100 pairs, so that every block's table is set up, and each repeat run
// is short, so that every piece of input yields some output.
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
    constexpr unsigned DEFINITIONS = 100;
    constexpr unsigned RUN = 100;
    constexpr unsigned RUNS_PER_BLOCK = 2000;
    std::uint64_t left = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::uint64_t{1} << 30;
    // Locator 0, the stream offset 12 at 8, the stream at 12.
    std::vector<std::uint8_t> dat = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    std::uint8_t value = 0;
    while (left > 0) {
        // Escape 0: the body gives its commands escaped, past the codes.
        dat.insert(dat.end(), {DEFINITIONS, 0});
        for (unsigned code = 1; code <= DEFINITIONS; ++code) {
            dat.insert(dat.end(), {static_cast<std::uint8_t>(code), 0xF0, 0xF1});
        }
        for (unsigned k = 0; k < RUNS_PER_BLOCK && left > 0; ++k) {
            const std::uint64_t n = left < RUN ? left : RUN;
            dat.insert(dat.end(), {0, 0xC0, 0, static_cast<std::uint8_t>(n), 0, value++});
            left -= n;
        }
        dat.insert(dat.end(), {0, 0x80});
    }
    dat.insert(dat.end(), {0, 0, 0x00});
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
    return out ? 0 : 1;
}
