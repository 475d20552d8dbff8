// The installer's decoder, with the installer's reads and writes, against
// lz4 -d as whole programs, interleaved, on both kinds of data; output to
// /dev/null.
//   unpack_vs_lz4 [MIB [ROUNDS]]    (64 MiB, 15 rounds)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/data/bench_data.h"
#include "bench/peer/peer_run.h"

namespace fs = std::filesystem;

// Each kind of data is written to the scratch directory, packed by both programs and then timed as
// a pair. A failed packing ends the run at once, while a comparison that returns false lets the
// remaining kinds run and shows only in the exit status.
int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string lz4 = peer_run::find_program("lz4");
    if (lz4.empty()) {
        std::fprintf(stderr, "unpack_vs_lz4: no lz4 on the path\n");
        return 1;
    }
    const peer_run::ScratchDir scratch("unpack-bench");
    const fs::path& dir = scratch.path();

    bool ok = true;
    for (bench_data::Kind kind : bench_data::KINDS) {
        const std::string name(bench_data::name(kind));
        const fs::path data = dir / name;
        // The shift turns MiB into bytes: 64 << 20 is 67,108,864.
        bench_data::write_file(kind, mib << 20, data);
        const fs::path dat = dir / (name + ".dat");
        const fs::path lz = dir / (name + ".lz4");
        if (peer_run::run({{KT_KORPACK_PROGRAM, "pack", data.string(), dat.string()}, dir, {}}).status != 0 ||
            peer_run::run({{lz4, "-q", "-f", data.string(), lz.string()}, dir, {}}).status != 0) {
            std::fprintf(stderr, "unpack_vs_lz4: packing failed\n");
            return 1;
        }
        const peer_run::Command ours{{KT_UNPACK_FILE_PROGRAM, dat.string(), "/dev/null"}, dir, {}};
        const peer_run::Command peer{{lz4, "-d", "-c", lz.string()}, dir, {}};
        // The comparison stands left of && so that it runs even when ok is already false; the
        // other way round, one false result would skip the timing of the next kind.
        ok = peer_run::compare("unpack vs lz4 -d, " + name + ", " + std::to_string(mib) + " MiB", ours, peer,
                               rounds, static_cast<double>(mib << 20)) &&
             ok;
        // Both shares are of the unpacked size, so 16 MiB packed from 64 MiB prints as 25.00%.
        std::printf("  packed size: korpack %.2f%%, lz4 %.2f%%\n",
                    100.0 * static_cast<double>(fs::file_size(dat)) / static_cast<double>(mib << 20),
                    100.0 * static_cast<double>(fs::file_size(lz)) / static_cast<double>(mib << 20));
    }
    return ok ? 0 : 1;
}
