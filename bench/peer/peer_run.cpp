#include "bench/peer/peer_run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace peer_run {

Run run(const Command& command) {
    if (command.before) command.before();
    rusage own{};
    ::getrusage(RUSAGE_SELF, &own);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open(command.input.c_str(), O_RDONLY);
        const int out = ::open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::chdir(command.dir.c_str()) != 0) {
            ::_exit(120);
        }
        if (command.cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(command.cpu, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(122);
        }
        std::vector<std::string> argv_text = command.argv;
        std::vector<char*> argv;
        for (std::string& text : argv_text) argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = command.env;
        std::vector<char*> envp;
        for (std::string& text : env_text) envp.push_back(text.data());
        envp.push_back(nullptr);
        // The alarm outlives the exec: a hung program is ended.
        ::alarm(static_cast<unsigned>(command.timeout_seconds));
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(121);
    }
    Run result;
    if (child < 0) return result;
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    result.seconds = elapsed.count();
    result.max_rss_kib = usage.ru_maxrss;
    result.bench_rss_kib = own.ru_maxrss;
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::optional<std::vector<std::string>> find_peers(const std::string& bench,
                                                   const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    std::string missing;
    for (const std::string& name : names) {
        paths.push_back(find_program(name));
        if (paths.back().empty()) missing += (missing.empty() ? "" : ", ") + name;
    }
    if (missing.empty()) return paths;
    std::fprintf(stderr, "%s: needs %s on the path\n", bench.c_str(), missing.c_str());
    return std::nullopt;
}

Figures figures(std::vector<double> values) {
    Figures f;
    if (values.empty()) return f;
    std::sort(values.begin(), values.end());
    f.min = values.front();
    f.max = values.back();
    const std::size_t mid = values.size() / 2;
    f.median = values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    return f;
}

namespace {

std::string peak_text(long peak, long bench) {
    if (peak > bench) return "peak " + std::to_string(peak) + " KiB";
    return "peak at most the bench's own " + std::to_string(bench) + " KiB";
}

}  // namespace

Comparison measure(const std::string& what, const Command& ours, const Command& peer, int rounds,
                   double bytes_per_run) {
    Comparison result;
    std::vector<double> our_seconds, peer_seconds, ratios, our_cpu, peer_cpu;
    long our_rss = 0, peer_rss = 0, bench_rss = 0;
    for (int round = -1; round < rounds; ++round) {
        const Run a = run(ours);
        const Run b = run(peer);
        if (a.status != 0 || b.status != 0) {
            std::printf("%s: a run failed (ours %d, peer %d)\n", what.c_str(), a.status, b.status);
            return result;
        }
        if (round < 0) continue;
        our_seconds.push_back(a.seconds);
        peer_seconds.push_back(b.seconds);
        ratios.push_back(b.seconds / a.seconds);
        our_cpu.push_back(a.cpu_seconds);
        peer_cpu.push_back(b.cpu_seconds);
        our_rss = std::max(our_rss, a.max_rss_kib);
        peer_rss = std::max(peer_rss, b.max_rss_kib);
        bench_rss = std::max({bench_rss, a.bench_rss_kib, b.bench_rss_kib});
    }
    result.ok = true;
    result.ours = figures(our_seconds);
    result.peer = figures(peer_seconds);
    result.ratio = figures(ratios);
    result.our_cpu = figures(our_cpu);
    result.peer_cpu = figures(peer_cpu);
    const Figures& o = result.ours;
    const Figures& p = result.peer;
    const Figures& r = result.ratio;
    std::printf("%s (%d rounds, interleaved)\n", what.c_str(), rounds);
    std::printf("  ours  %8.3f s median (min %.3f), %7.0f MB/s, CPU %.3f s, %s\n", o.median, o.min,
                bytes_per_run / o.median / 1e6, result.our_cpu.median, peak_text(our_rss, bench_rss).c_str());
    std::printf("  peer  %8.3f s median (min %.3f), %7.0f MB/s, CPU %.3f s, %s\n", p.median, p.min,
                bytes_per_run / p.median / 1e6, result.peer_cpu.median,
                peak_text(peer_rss, bench_rss).c_str());
    std::printf("  speed ratio (peer time / our time): min %.2f, median %.2f, max %.2f\n", r.min, r.median,
                r.max);
    std::fflush(stdout);
    return result;
}

bool compare(const std::string& what, const Command& ours, const Command& peer, int rounds,
             double bytes_per_run) {
    return measure(what, ours, peer, rounds, bytes_per_run).ok;
}

ScratchDir::ScratchDir(const std::string& prefix)
    : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace peer_run
