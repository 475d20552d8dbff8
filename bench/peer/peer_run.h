// Whole programs timed against a peer program in the same run: the two
// are started in turn, A B A B ..., and the ratio is taken pair by pair so
// that a machine whose speed drifts still gives a fair figure.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace peer_run {

struct Command {
    std::vector<std::string> argv;  // argv[0] is a path, not looked up
    std::filesystem::path dir = ".";
    std::vector<std::string> env;      // the child's whole environment
    std::string output = "/dev/null";  // standard output
    std::string input = "/dev/null";   // standard input
    int timeout_seconds = 600;
    // The one processor it runs on, as `taskset -c` sets it; -1: any.
    int cpu = -1;
    // Run before each start, outside the time taken: clears what the last
    // run left, so that every run writes new files.
    std::function<void()> before = nullptr;
};

struct Run {
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the program
    long max_rss_kib = 0;
    // A child's peak counts the pages it shared with the bench when it was
    // forked: a peak at or below the bench's own says only that it is no more.
    long bench_rss_kib = 0;
    int status = -1;  // exit status, or -1 when it did not exit normally
};

Run run(const Command& command);

// The first program on the search path of that name; empty when none.
std::string find_program(const std::string& name);

// Each peer's path, in order; nothing, after "BENCH: needs NAME on the
// path" naming those missing, when one is not found.
std::optional<std::vector<std::string>> find_peers(const std::string& bench,
                                                   const std::vector<std::string>& names);

struct Figures {
    double min = 0;
    double median = 0;
    double max = 0;
};
Figures figures(std::vector<double> values);

// A folder of its own under the system's temporary folder, removed with
// everything in it when the benchmark ends.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct Comparison {
    bool ok = false;  // every run succeeded
    Figures ours;     // seconds
    Figures peer;
    Figures ratio;    // peer time / our time, pair by pair
    Figures our_cpu;  // CPU seconds
    Figures peer_cpu;
};

// Runs ours and the peer `rounds` times each, interleaved, after one
// unmeasured run of each; prints seconds, CPU seconds, peak memory and the
// speed ratio (peer time / our time, above 1 when ours is faster).
Comparison measure(const std::string& what, const Command& ours, const Command& peer, int rounds,
                   double bytes_per_run);

// The same, telling only whether every run succeeded.
bool compare(const std::string& what, const Command& ours, const Command& peer, int rounds,
             double bytes_per_run);

}  // namespace peer_run
