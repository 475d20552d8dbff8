// korpack unpack and the installer's own decoder against lz4 -d and
// zstd -d as whole programs, interleaved, on every data set: output to
// /dev/null and to a new file. The peers' streams are made at their
// default levels.
//   unpack_vs_peers [MIB [ROUNDS [SETS]]]    (64 MiB, 15 rounds, all sets)
// SETS: comma-separated names (text, binary, gen-text, gen-game) or all.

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

// The packed file as a percentage of size, the unpacked byte count: 32 MiB out of 64 MiB gives
// 50.0.
double share(const fs::path& file, double size) { return 100.0 * static_cast<double>(fs::file_size(file)) / size; }

}  // namespace

// For each set the raw data is made, packed three ways and deleted, then the unpackers are timed
// in pairs and the packed files deleted. Rows from all sets gather in one table, printed at the
// end even when a measurement returned false.
int main(int argc, char** argv) {
    const auto line = bench_data::parse_command_line(argc, argv, 64, 15);
    if (!line) return 2;
    const auto peers = peer_run::find_peers("unpack_vs_peers", {"lz4", "zstd"});
    if (!peers) return 1;
    // The indexes follow the order of the names passed to find_peers, so both places must change
    // together.
    const std::string& lz4 = (*peers)[0];
    const std::string& zstd = (*peers)[1];
    const peer_run::ScratchDir scratch("unpack-bench");
    const fs::path& dir = scratch.path();
    const double bytes = static_cast<double>(line->bytes());
    const std::string size_text = line->size_text();
    peer_run::RatioTable table;

    bool ok = true;
    for (bench_data::Set set : line->sets) {
        const std::string name(bench_data::set_name(set));
        const fs::path data = dir / name;
        const bool written = bench_data::prepare_set(set, line->bytes(), data);
        const fs::path dat = dir / (name + ".dat");
        const fs::path lz = dir / (name + ".lz4");
        const fs::path zst = dir / (name + ".zst");
        // The chain stops at the first failure, so no packer starts on data that was not fully
        // prepared.
        if (!written ||
            peer_run::run({{KT_KORPACK_PROGRAM, "pack", data.string(), dat.string()}, dir, {}}).status != 0 ||
            peer_run::run({{lz4, "-q", "-f", data.string(), lz.string()}, dir, {}}).status != 0 ||
            peer_run::run({{zstd, "-q", "-f", data.string(), "-o", zst.string()}, dir, {}}).status != 0) {
            std::fprintf(stderr, "unpack_vs_peers: packing %s failed\n", name.c_str());
            return 1;
        }
        std::printf("  packed size: korpack %.2f%%, lz4 %.2f%%, zstd %.2f%%\n", share(dat, bytes),
                    share(lz, bytes), share(zst, bytes));
        // Only the packers read the raw data; deleting it before the timing leaves just the packed
        // files and one output on the disk.
        fs::remove(data);

        const fs::path out = dir / "OUT";
        // The path is captured by copy, so the hook does not depend on the local variable.
        // Removing a file that is not there is no error for fs::remove, which lets the hook work
        // before OUT first exists.
        const auto fresh = [out] { fs::remove(out); };
        const peer_run::Command unpack_null{{KT_KORPACK_PROGRAM, "unpack", dat.string(), "/dev/null"}, dir, {}};
        peer_run::Command unpack_file{{KT_KORPACK_PROGRAM, "unpack", dat.string(), out.string()}, dir, {}};
        unpack_file.before = fresh;
        const peer_run::Command decoder_null{{KT_UNPACK_FILE_PROGRAM, dat.string(), "/dev/null"}, dir, {}};
        const peer_run::Command lz4_null{{lz4, "-d", "-c", lz.string()}, dir, {}};
        const peer_run::Command zstd_null{{zstd, "-d", "-c", zst.string()}, dir, {}};
        peer_run::Command lz4_file{{lz4, "-d", "-q", "-f", lz.string(), out.string()}, dir, {}};
        lz4_file.before = fresh;
        peer_run::Command zstd_file{{zstd, "-d", "-q", "-f", zst.string(), "-o", out.string()}, dir, {}};
        zstd_file.before = fresh;

        // A pair must write to the same kind of target, null with null and file with file, or the
        // ratio would measure the file system as well as the decoder.
        const peer_run::Pairing paths[] = {
            {"korpack unpack to /dev/null vs lz4 -d", unpack_null, lz4_null},
            {"korpack unpack to /dev/null vs zstd -d", unpack_null, zstd_null},
            {"korpack unpack to a new file vs lz4 -d", unpack_file, lz4_file},
            {"korpack unpack to a new file vs zstd -d", unpack_file, zstd_file},
            {"installer's decoder to /dev/null vs lz4 -d", decoder_null, lz4_null},
        };
        // The call comes before && so that every set is measured even after an earlier one
        // returned false.
        ok = peer_run::measure_rows(table, name, size_text, paths, line->rounds, bytes) && ok;
        // Cleared before the next set, so the scratch directory holds the files of one set at a
        // time.
        fs::remove(out);
        fs::remove(dat);
        fs::remove(lz);
        fs::remove(zst);
    }
    table.print("Median speed ratios, peer time / our time (above 1: ours is faster), " + size_text + ":");
    return ok ? 0 : 1;
}
