#include "bench/data/bench_command_line.h"

#include <cstdio>
#include <cstdlib>

namespace bench_data {

std::optional<BenchCommandLine> parse_command_line(int argc, char** argv, std::uint64_t default_mib,
                                                   int default_rounds, int sets_at) {
    BenchCommandLine line;
    line.mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : default_mib;
    line.rounds = argc > 2 ? std::atoi(argv[2]) : default_rounds;
    const char* sets = argc > sets_at ? argv[sets_at] : "all";
    if (!parse_sets(sets, line.sets)) {
        std::fprintf(stderr, "%s: unknown data set in %s (text, binary, gen-text, gen-game or all)\n", argv[0],
                     sets);
        return std::nullopt;
    }
    return line;
}

bool prepare_set(Set set, std::uint64_t size, const std::filesystem::path& path) {
    const SetFile file = write_set(set, size, path);
    std::printf("== %s, %llu MiB: %s\n", std::string(set_name(set)).c_str(),
                static_cast<unsigned long long>(size >> 20), file.description.c_str());
    std::fflush(stdout);
    if (!file.written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return file.written;
}

}  // namespace bench_data
