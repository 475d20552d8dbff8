// Writes a benchmark data set to a file and says what it holds.
//   make_bench_data text|game|binary|gen-text|gen-game BYTES FILE
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench/data/data_set.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_bench_data text|game|binary|gen-text|gen-game BYTES FILE\n";
        return 2;
    }
    const std::string name = argv[1];
    const std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
    std::vector<bench_data::Set> sets;
    bench_data::SetFile file;
    if (bench_data::parse_sets(name, sets) && sets.size() == 1) {
        file = bench_data::write_set(sets[0], size, argv[3]);
    } else {
        std::cerr << "usage: make_bench_data text|game|binary|gen-text|gen-game BYTES FILE\n";
        return 2;
    }
    if (!file.written) {
        std::cerr << "make_bench_data: cannot write " << argv[3] << "\n";
        return 1;
    }
    std::cout << argv[3] << ": " << file.description << "\n";
    return 0;
}
