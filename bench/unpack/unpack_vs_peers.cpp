// korpack unpack and the installer's own decoder against lz4 -d and
// zstd -d as whole programs, interleaved, on every data set at every size:
// output to /dev/null and to a new file. The peer first is lz4 -d of a
// stream made by `lz4 -9 --no-frame-crc` (our format carries no checksum
// either), then lz4 -d as shipped, of `lz4 -9` with its content checksum;
// zstd's stream is made at its default level.
//   unpack_vs_peers [--cpu N|all] [MIB[,MIB...] [ROUNDS [SETS]]]
//                   (6 MiB, the output of a real two-floppy set, and 64 MiB;
//                   15 rounds; all sets; one processor)
// SETS: comma-separated names (text, game, binary, gen-text, gen-game) or all.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/data/bench_command_line.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace fs = std::filesystem;

namespace {

double share(const fs::path& file, double size) {
    return 100.0 * static_cast<double>(fs::file_size(file)) / size;
}

}  // namespace

int main(int argc, char** argv) {
    const auto line = bench_data::parse_command_line(argc, argv, {6, 64}, 15);
    if (!line) return 2;
    const auto peers = peer_run::find_peers("unpack_vs_peers", {"lz4", "zstd"});
    if (!peers) return 1;
    const std::string& lz4 = (*peers)[0];
    const std::string& zstd = (*peers)[1];
    const peer_run::ScratchDir scratch("unpack-bench");
    const fs::path& dir = scratch.path();
    const bool ok = bench_data::for_each_set(
        *line, "Median speed ratios, peer time / our time (above 1: ours is faster)",
        [&](const bench_data::SetRun& r) {
            const fs::path data = dir / r.name;
            const bool written = bench_data::prepare_set(r.set, r.bytes, data);
            const fs::path dat = dir / (r.name + ".dat");
            const fs::path lz = dir / (r.name + ".lz4");
            const fs::path lz_shipped = dir / (r.name + ".crc.lz4");
            const fs::path zst = dir / (r.name + ".zst");
            const auto made = [&](std::vector<std::string> argv) {
                return peer_run::run({std::move(argv), dir, {}}).status == 0;
            };
            if (!written || !made({KT_KORPACK_PROGRAM, "pack", data.string(), dat.string()}) ||
                !made({lz4, "-q", "-f", "-9", "--no-frame-crc", data.string(), lz.string()}) ||
                !made({lz4, "-q", "-f", "-9", data.string(), lz_shipped.string()}) ||
                !made({zstd, "-q", "-f", data.string(), "-o", zst.string()})) {
                std::fprintf(stderr, "unpack_vs_peers: packing %s failed\n", r.name.c_str());
                return false;
            }
            const double bytes = static_cast<double>(r.bytes);
            std::printf("  packed size: korpack %.2f%%, lz4 -9 %.2f%%, zstd %.2f%%\n", share(dat, bytes),
                        share(lz, bytes), share(zst, bytes));
            fs::remove(data);

            const fs::path out = dir / "OUT";
            const auto fresh = [out] { fs::remove(out); };
            const auto to_file = [&](std::vector<std::string> argv) {
                peer_run::Command command = line->pinned({std::move(argv), dir, {}});
                command.before = fresh;
                return command;
            };
            const auto to_null = [&](std::vector<std::string> argv) {
                return line->pinned({std::move(argv), dir, {}});
            };
            const peer_run::Command unpack_null =
                to_null({KT_KORPACK_PROGRAM, "unpack", dat.string(), "/dev/null"});
            const peer_run::Command unpack_file =
                to_file({KT_KORPACK_PROGRAM, "unpack", dat.string(), out.string()});
            const peer_run::Command decoder_null =
                to_null({KT_UNPACK_FILE_PROGRAM, dat.string(), "/dev/null"});
            const peer_run::Command lz4_null = to_null({lz4, "-d", "-c", lz.string()});
            const peer_run::Command lz4_shipped_null = to_null({lz4, "-d", "-c", lz_shipped.string()});
            const peer_run::Command zstd_null = to_null({zstd, "-d", "-c", zst.string()});
            const peer_run::Command lz4_file = to_file({lz4, "-d", "-q", "-f", lz.string(), out.string()});
            const peer_run::Command lz4_shipped_file =
                to_file({lz4, "-d", "-q", "-f", lz_shipped.string(), out.string()});
            const peer_run::Command zstd_file =
                to_file({zstd, "-d", "-q", "-f", zst.string(), "-o", out.string()});

            const peer_run::Pairing paths[] = {
                {"korpack unpack to /dev/null vs lz4 -d", unpack_null, lz4_null},
                {"korpack unpack to a new file vs lz4 -d", unpack_file, lz4_file},
                {"installer's decoder to /dev/null vs lz4 -d", decoder_null, lz4_null},
                {"korpack unpack to /dev/null vs lz4 -d as shipped", unpack_null, lz4_shipped_null},
                {"korpack unpack to a new file vs lz4 -d as shipped", unpack_file, lz4_shipped_file},
                {"korpack unpack to /dev/null vs zstd -d", unpack_null, zstd_null},
                {"korpack unpack to a new file vs zstd -d", unpack_file, zstd_file},
            };
            const bool measured =
                peer_run::measure_rows(r.table, r.name, r.size_text, paths, line->rounds, bytes);
            for (const fs::path& f : {out, dat, lz, lz_shipped, zst}) fs::remove(f);
            return measured;
        });
    return ok ? 0 : 1;
}
