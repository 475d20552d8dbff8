// korpack pack against gzip -9 as whole programs, interleaved, on every
// data set: speed ratios and CPU seconds; then the packed sizes next to
// gzip -9, lz4 -9 and zstd -19; last the peak memory of one pack of a
// large input of each generated kind.
//   pack_bench [--cpu N|all] [MIB[,MIB...] [ROUNDS [MEMORY_MIB [SETS]]]]
//              (6 MiB, a real two-floppy set's output, and 64 MiB; 3 rounds;
//              1024 MiB; all sets; one processor: korpack's threads share it)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/data/bench_command_line.h"
#include "bench/data/bench_data.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace fs = std::filesystem;

namespace {

std::string figure(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const auto line = bench_data::parse_command_line(argc, argv, {6, 64}, 3, 4);
    if (!line) return 2;
    const std::uint64_t memory_mib =
        line->operand(3).empty() ? 1024 : std::strtoull(line->operand(3).c_str(), nullptr, 10);
    const auto peers = peer_run::find_peers("pack_bench", {"gzip", "lz4", "zstd"});
    if (!peers) return 1;
    const std::string& gzip = (*peers)[0];
    const std::string& lz4 = (*peers)[1];
    const std::string& zstd = (*peers)[2];
    const peer_run::ScratchDir scratch("pack-bench");
    const fs::path& dir = scratch.path();
    bool ok = bench_data::for_each_set(*line, "korpack pack of each set", [&](const bench_data::SetRun& r) {
        const double size = static_cast<double>(r.bytes);
        const fs::path data = dir / r.name;
        if (!bench_data::prepare_set(r.set, r.bytes, data)) return false;
        const fs::path packed = dir / "OUT.DAT";
        const peer_run::Command ours =
            line->pinned({{KT_KORPACK_PROGRAM, "pack", data.string(), packed.string()}, dir, {}});
        peer_run::Command peer = line->pinned({{gzip, "-9", "-c", data.string()}, dir, {}});
        peer.output = (dir / "OUT.GZ").string();
        const peer_run::Comparison c = peer_run::measure(
            "korpack pack vs gzip -9, " + r.name + ", " + r.size_text, ours, peer, line->rounds, size);
        if (!c.ok) return false;
        // The sizes of the other peers, each made once.
        peer_run::Command lz4_9{{lz4, "-9", "--no-frame-crc", "-c", data.string()}, dir, {}};
        lz4_9.output = (dir / "OUT.LZ4").string();
        peer_run::Command zstd_19{{zstd, "-19", "-c", data.string()}, dir, {}};
        zstd_19.output = (dir / "OUT.ZST").string();
        zstd_19.timeout_seconds = 3600;
        if (peer_run::run(lz4_9).status != 0 || peer_run::run(zstd_19).status != 0) {
            std::fprintf(stderr, "pack_bench: lz4 -9 or zstd -19 failed\n");
            return false;
        }
        const auto share = [&](const char* file_name) {
            return 100 * static_cast<double>(fs::file_size(dir / file_name)) / size;
        };
        const double per_64_mib = 64.0 / static_cast<double>(r.mib);
        std::printf("  CPU seconds per 64 MiB: korpack %.1f, gzip -9 %.1f\n", c.our_cpu.median * per_64_mib,
                    c.peer_cpu.median * per_64_mib);
        std::printf("  packed size: korpack %.2f%%, gzip -9 %.2f%%, lz4 -9 %.2f%%, zstd -19 %.2f%%\n",
                    share("OUT.DAT"), share("OUT.GZ"), share("OUT.LZ4"), share("OUT.ZST"));
        std::printf("  packed bytes: korpack %ju\n", static_cast<std::uintmax_t>(fs::file_size(packed)));
        r.table.set("speed vs gzip -9 (peer time / our time)", r.name,
                    peer_run::ratio_text(true, c.ratio.median));
        r.table.set("korpack pack CPU seconds per 64 MiB", r.name,
                    figure("%.1f", c.our_cpu.median * per_64_mib));
        r.table.set("korpack pack wall seconds per 64 MiB", r.name,
                    figure("%.1f", c.ours.median * per_64_mib));
        r.table.set("gzip -9 CPU seconds per 64 MiB", r.name, figure("%.1f", c.peer_cpu.median * per_64_mib));
        r.table.set("packed size, korpack", r.name, figure("%.2f%%", share("OUT.DAT")));
        r.table.set("packed size, gzip -9", r.name, figure("%.2f%%", share("OUT.GZ")));
        r.table.set("packed size, lz4 -9", r.name, figure("%.2f%%", share("OUT.LZ4")));
        r.table.set("korpack's size / lz4 -9's", r.name, figure("%.3f", share("OUT.DAT") / share("OUT.LZ4")));
        r.table.set("packed size, zstd -19", r.name, figure("%.2f%%", share("OUT.ZST")));
        for (const char* f : {"OUT.DAT", "OUT.GZ", "OUT.LZ4", "OUT.ZST"}) fs::remove(dir / f);
        fs::remove(data);
        return true;
    });

    if (memory_mib > 0) {
        for (bench_data::Kind kind : bench_data::KINDS) {
            const fs::path data = dir / "LARGE";
            bench_data::write_file(kind, memory_mib << 20, data);
            peer_run::Command pack = line->pinned(
                {{KT_KORPACK_PROGRAM, "pack", data.string(), (dir / "LARGE.DAT").string()}, dir, {}});
            pack.timeout_seconds = 3600;
            const peer_run::Run run = peer_run::run(pack);
            std::printf(
                "korpack pack of %llu MiB of generated %s: %.1f s, peak %ld KiB (%.1f MiB), status %d\n",
                static_cast<unsigned long long>(memory_mib), std::string(bench_data::name(kind)).c_str(),
                run.seconds, run.max_rss_kib, static_cast<double>(run.max_rss_kib) / 1024, run.status);
            ok = ok && run.status == 0;
            fs::remove(data);
            fs::remove(dir / "LARGE.DAT");
        }
    }
    return ok ? 0 : 1;
}
