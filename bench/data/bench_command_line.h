// The command line of the whole-program benchmarks: MIB ROUNDS, then at
// `sets_at` a comma-separated list of data sets or "all", each optional;
// and the heading each data set gets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/data/data_set.h"

namespace bench_data {

struct BenchCommandLine {
    std::uint64_t mib = 64;
    int rounds = 3;
    std::vector<Set> sets;
    [[nodiscard]] std::uint64_t bytes() const { return mib << 20; }
    [[nodiscard]] std::string size_text() const { return std::to_string(mib) + " MiB"; }
};

// Nothing, after a message on standard error, when a set is unknown.
std::optional<BenchCommandLine> parse_command_line(int argc, char** argv, std::uint64_t default_mib,
                                                   int default_rounds, int sets_at = 3);

// Writes the set's first `size` bytes to path and prints a heading that
// says what they are; false, after a message, when it cannot.
bool prepare_set(Set set, std::uint64_t size, const std::filesystem::path& path);

}  // namespace bench_data
