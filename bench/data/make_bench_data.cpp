// Writes benchmark data to a file, in fixed memory whatever its size.
//   make_bench_data text|game BYTES FILE
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/data/bench_data.h"

int main(int argc, char** argv) {
    bench_data::Kind kind{};
    if (argc != 4 || !bench_data::parse_kind(argv[1], kind)) {
        std::cerr << "usage: make_bench_data text|game BYTES FILE\n";
        return 2;
    }
    const std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    bench_data::stream(kind, size, [&](std::span<const std::uint8_t> piece) {
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    });
    out.close();
    if (!out) {
        std::cerr << "make_bench_data: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
