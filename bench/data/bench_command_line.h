// The command line of the whole-program benchmarks:
//   [--cpu N|all] [MIB[,MIB...] [ROUNDS [...]]]
// sizes in MiB, each data set measured at each; the rounds; then, at
// operand `sets_at`, a comma-separated list of data sets or "all"; each
// part optional. Every program timed runs on one processor, the same for
// ours and the peer's (as `taskset -c N` runs them): N, or by default the
// last processor the bench itself may run on; "all" leaves them free.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/data/data_set.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace bench_data {

struct BenchCommandLine {
    std::vector<std::uint64_t> sizes_mib;
    int rounds = 3;
    std::vector<Set> sets;
    int cpu = -1;                       // -1: any processor
    std::vector<std::string> operands;  // all of them, past the options
    // The operand at `index` (from 1, as argv counts), empty when absent.
    [[nodiscard]] std::string operand(std::size_t index) const {
        return index <= operands.size() ? operands[index - 1] : std::string();
    }
    // The command to time, pinned as the line says.
    [[nodiscard]] peer_run::Command pinned(peer_run::Command command) const {
        command.cpu = cpu;
        return command;
    }
    // "on processor 5 alone", or "on any processor".
    [[nodiscard]] std::string where() const;
};

[[nodiscard]] inline std::uint64_t bytes_of(std::uint64_t mib) { return mib << 20; }
[[nodiscard]] inline std::string size_text(std::uint64_t mib) { return std::to_string(mib) + " MiB"; }

// Nothing, after a message on standard error, when a set, a size or the
// processor is not understood.
std::optional<BenchCommandLine> parse_command_line(int argc, char** argv,
                                                   const std::vector<std::uint64_t>& default_sizes_mib,
                                                   int default_rounds, std::size_t sets_at = 3);

// Writes the set's first `size` bytes to path and prints a heading that
// says what they are; false, after a message, when it cannot.
bool prepare_set(Set set, std::uint64_t size, const std::filesystem::path& path);

// One data set at one size, and the table of that size its figures go in.
struct SetRun {
    Set set;
    std::string name;
    std::uint64_t mib;
    std::uint64_t bytes;
    std::string size_text;
    peer_run::RatioTable& table;
};

// Says where the programs run, then runs `measure` for each size and set
// of the line, each size's table printed under `title` behind it, with the
// size and the processor; false when a measure did.
bool for_each_set(const BenchCommandLine& line, const std::string& title,
                  const std::function<bool(const SetRun&)>& measure);

}  // namespace bench_data
