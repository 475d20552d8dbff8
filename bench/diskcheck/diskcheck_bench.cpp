// Verify speed of the built checker against `cksum` on the same file from
// the page cache, both as whole programs, interleaved in one run.
//   diskcheck_bench [MIB [ROUNDS]]     (256 MiB of game-like data, 15 rounds)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/data/bench_data.h"
#include "bench/peer/peer_run.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string cksum = peer_run::find_program("cksum");
    if (cksum.empty()) {
        std::fprintf(stderr, "diskcheck_bench: no cksum on the path\n");
        return 1;
    }
    const peer_run::ScratchDir scratch("diskcheck-bench");
    const fs::path& dir = scratch.path();

    bench_data::write_file(bench_data::Kind::GAME, mib << 20, dir / "BIG.DAT");
    fs::copy_file(KT_DISKCHECK_PROGRAM, dir / "DISKCHEK.EXE");
    const std::vector<std::string> env = {"DOSDRIVES=A=" + dir.string()};
    peer_run::Command build{{(dir / "DISKCHEK.EXE").string(), "build", "bench"}, dir, env};
    if (peer_run::run(build).status != 0) {
        std::fprintf(stderr, "diskcheck_bench: diskcheck build failed\n");
        return 1;
    }
    const peer_run::Command verify{{(dir / "DISKCHEK.EXE").string()}, dir, env};
    const peer_run::Command peer{{cksum, (dir / "BIG.DAT").string()}, dir, env};
    const bool ok = peer_run::compare("diskcheck verify vs cksum, " + std::to_string(mib) + " MiB", verify,
                                      peer, rounds, static_cast<double>(mib << 20));
    return ok ? 0 : 1;
}
