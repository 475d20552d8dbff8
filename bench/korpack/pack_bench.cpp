// korpack pack against gzip -9 as whole programs, interleaved, on both
// kinds of data: speed ratios and packed sizes; then the peak memory of
// one pack of a large input.
//   pack_bench [MIB [ROUNDS [MEMORY_MIB]]]    (64 MiB, 3 rounds, 1024 MiB)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/data/bench_data.h"
#include "bench/peer/peer_run.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::uint64_t memory_mib = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1024;
    const std::string gzip = peer_run::find_program("gzip");
    if (gzip.empty()) {
        std::fprintf(stderr, "pack_bench: no gzip on the path\n");
        return 1;
    }
    const peer_run::ScratchDir scratch("pack-bench");
    const fs::path& dir = scratch.path();

    bool ok = true;
    for (bench_data::Kind kind : bench_data::KINDS) {
        const std::string name(bench_data::name(kind));
        const fs::path data = dir / name;
        bench_data::write_file(kind, mib << 20, data);
        const peer_run::Command ours{
            {KT_KORPACK_PROGRAM, "pack", data.string(), (dir / "OUT.DAT").string()}, dir, {}};
        peer_run::Command peer{{gzip, "-9", "-c", data.string()}, dir, {}};
        peer.output = (dir / "OUT.GZ").string();
        ok = peer_run::compare("korpack pack vs gzip -9, " + name + ", " + std::to_string(mib) + " MiB", ours,
                               peer, rounds, static_cast<double>(mib << 20)) &&
             ok;
        const auto packed = static_cast<double>(fs::file_size(dir / "OUT.DAT"));
        const auto gzipped = static_cast<double>(fs::file_size(dir / "OUT.GZ"));
        const double size = static_cast<double>(mib << 20);
        std::printf("  packed size: korpack %.2f%%, gzip -9 %.2f%%, korpack / gzip -9 = %.3f\n",
                    100 * packed / size, 100 * gzipped / size, packed / gzipped);
        fs::remove(data);
    }

    if (memory_mib > 0) {
        for (bench_data::Kind kind : bench_data::KINDS) {
            const fs::path data = dir / "LARGE";
            bench_data::write_file(kind, memory_mib << 20, data);
            peer_run::Command pack{
                {KT_KORPACK_PROGRAM, "pack", data.string(), (dir / "LARGE.DAT").string()}, dir, {}};
            pack.timeout_seconds = 3600;
            const peer_run::Run run = peer_run::run(pack);
            std::printf("korpack pack of %llu MiB of %s: %.1f s, peak %ld KiB (%.1f MiB), status %d\n",
                        static_cast<unsigned long long>(memory_mib),
                        std::string(bench_data::name(kind)).c_str(), run.seconds, run.max_rss_kib,
                        static_cast<double>(run.max_rss_kib) / 1024, run.status);
            ok = ok && run.status == 0;
            fs::remove(data);
            fs::remove(dir / "LARGE.DAT");
        }
    }
    return ok ? 0 : 1;
}
