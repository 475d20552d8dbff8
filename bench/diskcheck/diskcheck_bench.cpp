// How fast the checker verifies a large file, next to the system's `sum`
// reading the same file in the same run. Both run as programs, so both
// pay for starting; the in-process case shows file_sum over HostMachine
// alone. max_rss_kib is the child's peak memory: it should not grow with
// the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "diskcheck/buffered_stream.h"
#include "diskcheck/file_sum.h"
#include "dos/host/host_machine.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    double seconds;
    long max_rss_kib;
    int status;
};

ChildRun run_child(const fs::path& dir, std::vector<std::string> argv_text) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(null_fd, 1) < 0 || ::chdir(dir.c_str()) != 0) {
            ::_exit(120);
        }
        const std::string drives = "DOSDRIVES=A=" + dir.string();
        std::vector<char*> argv;
        for (std::string& text : argv_text) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        char* envp[] = {const_cast<char*>(drives.c_str()), nullptr};
        ::execve(argv[0], argv.data(), envp);
        ::_exit(121);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A disk folder holding one file of the given size and a checker whose
// table lists it; made once per size, removed at exit.
class Disk {
  public:
    static const Disk& of_size(std::int64_t mib) {
        static std::map<std::int64_t, std::unique_ptr<Disk>> disks;
        auto& disk = disks[mib];
        if (!disk) {
            disk = std::make_unique<Disk>(mib);
        }
        return *disk;
    }

    explicit Disk(std::int64_t mib) : bytes_(static_cast<std::uint64_t>(mib) << 20) {
        dir_ = fs::temp_directory_path() /
               ("diskcheck-bench-" + std::to_string(::getpid()) + "-" + std::to_string(mib));
        fs::create_directories(dir_);
        std::ofstream out(dir_ / "BIG.DAT", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>(i * 131 + 7);
        }
        for (std::int64_t i = 0; i < mib; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out.close();
        fs::copy_file(KT_DISKCHECK_PROGRAM, checker());
        if (run_child(dir_, {checker().string(), "build", "bench"}).status != 0) {
            throw std::runtime_error("diskcheck build failed in " + dir_.string());
        }
    }
    ~Disk() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    [[nodiscard]] const fs::path& dir() const { return dir_; }
    [[nodiscard]] fs::path checker() const { return dir_ / "DISKCHEK.EXE"; }
    [[nodiscard]] fs::path big_file() const { return dir_ / "BIG.DAT"; }
    [[nodiscard]] std::uint64_t bytes() const { return bytes_; }

  private:
    fs::path dir_;
    std::uint64_t bytes_;
};

void report(benchmark::State& state, const Disk& disk, long max_rss_kib) {
    state.SetBytesProcessed(static_cast<std::int64_t>(disk.bytes()) * state.iterations());
    state.counters["max_rss_kib"] = static_cast<double>(max_rss_kib);
}

void BM_DiskcheckVerify(benchmark::State& state) {
    const Disk& disk = Disk::of_size(state.range(0));
    long max_rss = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(disk.dir(), {disk.checker().string()});
        if (run.status != 0) {
            state.SkipWithError("diskcheck verify failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        max_rss = std::max(max_rss, run.max_rss_kib);
    }
    report(state, disk, max_rss);
}

void BM_SystemSum(benchmark::State& state) {
    const Disk& disk = Disk::of_size(state.range(0));
    long max_rss = 0;
    for (auto _ : state) {
        const ChildRun run = run_child(disk.dir(), {KT_SUM_PROGRAM, disk.big_file().string()});
        if (run.status != 0) {
            state.SkipWithError("sum failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        max_rss = std::max(max_rss, run.max_rss_kib);
    }
    report(state, disk, max_rss);
}

void BM_FileSumInProcess(benchmark::State& state) {
    const Disk& disk = Disk::of_size(state.range(0));
    const dos::DriveMapResult drives = dos::parse_drive_map("A=" + disk.dir().string(), disk.dir());
    if (!drives.map) {
        state.SkipWithError(drives.error.c_str());
        return;
    }
    dos::HostMachine machine(*drives.map, disk.dir(), disk.checker());
    std::array<std::uint8_t, 4096> buffer{};
    for (auto _ : state) {
        diskcheck::BufferedStream stream(machine, buffer);
        if (!stream.open("A:\\BIG.DAT", dos::OPEN_READ)) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(diskcheck::file_sum(stream));
        stream.close();
    }
    report(state, disk, 0);
}

BENCHMARK(BM_DiskcheckVerify)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SystemSum)->Arg(16)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FileSumInProcess)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
