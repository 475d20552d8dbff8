// Verify speed of the built checker against `cat > /dev/null` and `cksum`
// on the same file from the page cache, all as whole programs, interleaved,
// on each data set (the checker's speed should not depend on the data).
//   diskcheck_bench [--cpu N|all] [MIB[,MIB...] [ROUNDS [SETS]]]
//                   (256 MiB, 15 rounds, all sets, one processor)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/data/bench_command_line.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const auto line = bench_data::parse_command_line(argc, argv, {256}, 15);
    if (!line) return 2;
    const auto peers = peer_run::find_peers("diskcheck_bench", {"cksum", "cat"});
    if (!peers) return 1;
    const std::string& cksum = (*peers)[0];
    const std::string& cat = (*peers)[1];
    const peer_run::ScratchDir scratch("diskcheck-bench");
    const fs::path& dir = scratch.path();
    fs::copy_file(KT_DISKCHECK_PROGRAM, dir / "DISKCHEK.EXE");
    const std::vector<std::string> env = {"DOSDRIVES=A=" + dir.string()};
    const bool ok = bench_data::for_each_set(
        *line, "Median speed ratios, peer time / our time (above 1: ours is faster)",
        [&](const bench_data::SetRun& r) {
            const fs::path big = dir / "BIG.DAT";
            const bool written = bench_data::prepare_set(r.set, r.bytes, big);
            const peer_run::Command build{{(dir / "DISKCHEK.EXE").string(), "build", "bench"}, dir, env};
            if (!written || peer_run::run(build).status != 0) {
                std::fprintf(stderr, "diskcheck_bench: diskcheck build failed\n");
                return false;
            }
            const peer_run::Command verify = line->pinned({{(dir / "DISKCHEK.EXE").string()}, dir, env});
            const peer_run::Command with_cat = line->pinned({{cat, big.string()}, dir, env});
            const peer_run::Command with_cksum = line->pinned({{cksum, big.string()}, dir, env});
            const peer_run::Pairing paths[] = {{"diskcheck verify vs cat > /dev/null", verify, with_cat},
                                               {"diskcheck verify vs cksum", verify, with_cksum}};
            const bool measured = peer_run::measure_rows(r.table, r.name, r.size_text, paths, line->rounds,
                                                         static_cast<double>(r.bytes));
            fs::remove(big);
            return measured;
        });
    return ok ? 0 : 1;
}
