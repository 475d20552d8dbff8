// A host install of a set whose KORVAL.LFF is MIB of a data set, against
// a shell script that makes the same files: cp for README.TXT and
// KORVAL.EXE, cat for KORVAL.DAT, then lz4 -d (of the data packed by lz4 -9
// beside the set) or korpack unpack for KORVAL.LFF. Whole programs,
// interleaved, each run into an empty C: drive.
//   install_bench [--cpu N|all] [MIB[,MIB...] [ROUNDS [SETS]]]
//                 (6 MiB, a real two-floppy set's output, and 64 MiB; 9 rounds;
//                 all sets; one processor)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/data/bench_command_line.h"
#include "bench/peer/peer_run.h"
#include "bench/peer/ratio_table.h"

namespace fs = std::filesystem;

namespace {

bool same_bytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y && fs::file_size(a) == fs::file_size(b) &&
           std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y));
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Splits KORVAL.DAT at its middle into KORVAL.1 and KORVAL.2.
bool split_dat(const fs::path& dat, const fs::path& disk) {
    std::ifstream in(dat, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t half = bytes.size() / 2;
    std::ofstream one(disk / "KORVAL.1", std::ios::binary), two(disk / "KORVAL.2", std::ios::binary);
    one.write(bytes.data(), static_cast<std::streamsize>(half));
    two.write(bytes.data() + half, static_cast<std::streamsize>(bytes.size() - half));
    return static_cast<bool>(one) && static_cast<bool>(two);
}

}  // namespace

int main(int argc, char** argv) {
    const auto line = bench_data::parse_command_line(argc, argv, {6, 64}, 9);
    if (!line) return 2;
    const auto peers = peer_run::find_peers("install_bench", {"lz4"});
    if (!peers) return 1;
    const std::string& lz4 = (*peers)[0];
    const peer_run::ScratchDir scratch("install-bench");
    const fs::path& dir = scratch.path();
    const fs::path disk = dir / "disk";
    const fs::path c_drive = dir / "C";
    const fs::path keys = dir / "keys";
    // Drive C:, the default folder, Enter at the disk-2 prompt (KORVAL.2
    // lies beside KORVAL.1, as on a disk already changed).
    write_text(keys, "c\n\n");
    const bool ok = bench_data::for_each_set(
        *line, "Median speed ratios, peer time / our time (above 1: ours is faster), sets",
        [&](const bench_data::SetRun& r) {
            fs::remove_all(disk);
            fs::create_directories(disk);
            const fs::path data = dir / "data";
            const bool written = bench_data::prepare_set(r.set, r.bytes, data);
            write_text(disk / "README.TXT", "Korval Thrane\r\nRead me first.\r\n");
            fs::copy_file(KT_KORPACK_PROGRAM, disk / "KORVAL.0");
            const fs::path dat = dir / "KORVAL.DAT";
            if (!written ||
                peer_run::run({{KT_KORPACK_PROGRAM, "pack", data.string(), dat.string()}, dir, {}}).status !=
                    0 ||
                peer_run::run(
                    {{lz4, "-q", "-f", "-9", "--no-frame-crc", data.string(), (disk / "KORVAL.LZ4").string()},
                     dir,
                     {}})
                        .status != 0 ||
                !split_dat(dat, disk)) {
                std::fprintf(stderr, "install_bench: making the %s set failed\n", r.name.c_str());
                return false;
            }
            fs::remove(dat);

            const auto empty_c = [c_drive] {
                fs::remove_all(c_drive);
                fs::create_directories(c_drive);
            };
            peer_run::Command install = line->pinned(
                {{KT_INSTALL_PROGRAM}, disk, {"DOSDRIVES=A=" + disk.string() + ";C=" + c_drive.string()}});
            install.input = keys.string();
            install.before = empty_c;
            const fs::path game = c_drive / "KORVAL";
            const std::string copies = "mkdir " + game.string() + " && cp README.TXT " +
                                       (game / "README.TXT").string() + " && cp KORVAL.0 " +
                                       (game / "KORVAL.EXE").string() + " && cat KORVAL.1 KORVAL.2 > " +
                                       (game / "KORVAL.DAT").string();
            peer_run::Command with_lz4 =
                line->pinned({{"/bin/sh", "-c",
                               copies + " && " + lz4 + " -d -q KORVAL.LZ4 " + (game / "KORVAL.LFF").string()},
                              disk,
                              {}});
            with_lz4.before = empty_c;
            peer_run::Command with_korpack =
                line->pinned({{"/bin/sh", "-c",
                               copies + " && " + KT_KORPACK_PROGRAM + " unpack " +
                                   (game / "KORVAL.DAT").string() + " " + (game / "KORVAL.LFF").string()},
                              disk,
                              {}});
            with_korpack.before = empty_c;

            // The install is checked once before it is timed.
            if (peer_run::run(install).status != 0 || !same_bytes(game / "KORVAL.LFF", data)) {
                std::fprintf(stderr, "install_bench: the install of the %s set did not make KORVAL.LFF\n",
                             r.name.c_str());
                return false;
            }
            fs::remove(data);
            const peer_run::Pairing paths[] = {
                {"host install vs cp + cat + lz4 -d", install, with_lz4},
                {"host install vs cp + cat + korpack unpack", install, with_korpack},
            };
            return peer_run::measure_rows(r.table, r.name, r.size_text, paths, line->rounds,
                                          static_cast<double>(r.bytes));
        });
    return ok ? 0 : 1;
}
