// Writes benchmark data to a file, in fixed memory whatever its size.
//   make_bench_data text|game BYTES FILE
#include <cstdlib>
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
    if (!bench_data::write_file(kind, size, argv[3])) {
        std::cerr << "make_bench_data: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
