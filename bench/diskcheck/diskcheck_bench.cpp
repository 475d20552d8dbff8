// Verify speed of the built checker against `cat > /dev/null` and `cksum`
// on the same file from the page cache, all as whole programs, interleaved,
// on each data set (the checker's speed should not depend on the data).
//   diskcheck_bench [MIB [ROUNDS [SETS]]]     (256 MiB, 15 rounds, all sets)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/data/data_set.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    std::vector<bench_data::Set> sets;
    if (!bench_data::parse_sets(argc > 3 ? argv[3] : "all", sets)) {
        std::fprintf(stderr, "diskcheck_bench: unknown data set in %s\n", argv[3]);
        return 2;
    }
    const std::string cksum = peer_run::find_program("cksum");
    const std::string cat = peer_run::find_program("cat");
    if (cksum.empty() || cat.empty()) {
        std::fprintf(stderr, "diskcheck_bench: needs cksum and cat on the path\n");
        return 1;
    }
    const peer_run::ScratchDir scratch("diskcheck-bench");
    const fs::path& dir = scratch.path();
    fs::copy_file(KT_DISKCHECK_PROGRAM, dir / "DISKCHEK.EXE");
    const std::vector<std::string> env = {"DOSDRIVES=A=" + dir.string()};
    const double bytes = static_cast<double>(mib << 20);
    const std::string size_text = std::to_string(mib) + " MiB";
    peer_run::RatioTable table;

    bool ok = true;
    for (bench_data::Set set : sets) {
        const std::string name(bench_data::set_name(set));
        const fs::path big = dir / "BIG.DAT";
        const bench_data::SetFile file = bench_data::write_set(set, mib << 20, big);
        std::printf("== %s, %s: %s\n", name.c_str(), size_text.c_str(), file.description.c_str());
        const peer_run::Command build{{(dir / "DISKCHEK.EXE").string(), "build", "bench"}, dir, env};
        if (!file.written || peer_run::run(build).status != 0) {
            std::fprintf(stderr, "diskcheck_bench: diskcheck build failed\n");
            return 1;
        }
        const peer_run::Command verify{{(dir / "DISKCHEK.EXE").string()}, dir, env};
        const peer_run::Command with_cat{{cat, big.string()}, dir, env};
        const peer_run::Command with_cksum{{cksum, big.string()}, dir, env};
        struct Path {
            std::string row;
            const peer_run::Command& peer;
        };
        const Path paths[] = {{"diskcheck verify vs cat > /dev/null", with_cat}, {"diskcheck verify vs cksum", with_cksum}};
        for (const Path& path : paths) {
            const peer_run::Comparison c =
                peer_run::measure(path.row + ", " + name + ", " + size_text, verify, path.peer, rounds, bytes);
            table.set(path.row, name, peer_run::ratio_text(c.ok, c.ratio.median));
            ok = ok && c.ok;
        }
        fs::remove(big);
    }
    table.print("Median speed ratios, peer time / our time (above 1: ours is faster), " + size_text + ":");
    return ok ? 0 : 1;
}
