#include "bench/data/bench_command_line.h"

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bench_data {

namespace {

// The last processor this process may run on; -1 when it cannot tell.
int last_processor() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return -1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &cpus)) return cpu;
    }
    return -1;
}

bool parse_sizes(std::string_view text, std::vector<std::uint64_t>& sizes) {
    sizes.clear();
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string part(text.substr(0, comma));
        char* end = nullptr;
        const unsigned long long mib = std::strtoull(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || mib == 0) return false;
        sizes.push_back(mib);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return !sizes.empty();
}

}  // namespace

std::string BenchCommandLine::where() const {
    return cpu < 0 ? "on any processor" : "on processor " + std::to_string(cpu) + " alone";
}

std::optional<BenchCommandLine> parse_command_line(int argc, char** argv,
                                                   const std::vector<std::uint64_t>& default_sizes_mib,
                                                   int default_rounds, std::size_t sets_at) {
    BenchCommandLine line;
    line.cpu = last_processor();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--cpu" && i + 1 < argc) {
            const std::string value = argv[++i];
            char* end = nullptr;
            const long cpu = std::strtol(value.c_str(), &end, 10);
            if (value == "all") {
                line.cpu = -1;
            } else if (!value.empty() && *end == '\0' && cpu >= 0 && cpu < CPU_SETSIZE) {
                line.cpu = static_cast<int>(cpu);
            } else {
                std::fprintf(stderr, "%s: --cpu takes a processor's number or all, not %s\n", argv[0],
                             value.c_str());
                return std::nullopt;
            }
        } else {
            line.operands.emplace_back(arg);
        }
    }
    line.sizes_mib = default_sizes_mib;
    if (!line.operand(1).empty() && !parse_sizes(line.operand(1), line.sizes_mib)) {
        std::fprintf(stderr, "%s: sizes are MiB, comma-separated, not %s\n", argv[0],
                     line.operand(1).c_str());
        return std::nullopt;
    }
    line.rounds = line.operand(2).empty() ? default_rounds : std::atoi(line.operand(2).c_str());
    const std::string sets = line.operand(sets_at).empty() ? "all" : line.operand(sets_at);
    if (!parse_sets(sets, line.sets)) {
        std::fprintf(stderr, "%s: unknown data set in %s (text, game, binary, gen-text, gen-game or all)\n",
                     argv[0], sets.c_str());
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

bool for_each_set(const BenchCommandLine& line, const std::string& title,
                  const std::function<bool(const SetRun&)>& measure) {
    std::printf("Every program runs %s.\n", line.where().c_str());
    bool ok = true;
    for (const std::uint64_t mib : line.sizes_mib) {
        peer_run::RatioTable table;
        for (const Set set : line.sets) {
            ok = measure({set, std::string(set_name(set)), mib, bytes_of(mib), size_text(mib), table}) && ok;
        }
        table.print(title + ", " + size_text(mib) + ", " + line.where() + ":");
    }
    return ok;
}

}  // namespace bench_data
