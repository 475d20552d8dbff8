// DOS's limits on the length of paths: the probe's answers on the host's
// machine and on the simulated PC are DOSBox's, kept in dosbox_answers.txt
// as PROBE.EXE gave them there, but for the current directory, where
// MS-DOS's limit holds. Where DOSBox is installed PROBE.EXE runs again and
// must give the kept answers.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "dos/host/host_machine.h"
#include "dos/sim/sim_machine.h"
#include "tests/dos/limits/path_probe.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#ifdef KT_PROBE_EXE
#include "tests/dosbox/dosbox_harness.h"
#endif

namespace dos {
namespace {

namespace fs = std::filesystem;

const char* const NAMES[] = {"A",       "AB",       "ABC",        "ABCD",        "ABCDE",       "ABCDEF",
                             "ABCDEFG", "ABCDEFGH", "ABCDEFGH.X", "ABCDEFGH.XY", "ABCDEFGH.XYZ"};

std::string level_name(int level) {
    return std::string("LEVEL_") + static_cast<char>('0' + level / 10) + static_cast<char>('0' + level % 10);
}

// The probe's tree in a host folder: F.TXT at every level, directories of
// every name length at level 7 and files of them at level 8.
void make_tree(const fs::path& root) {
    fs::path dir = root;
    for (int level = 1; level <= testing::PROBE_DEPTH; ++level) {
        dir /= level_name(level);
        fs::create_directories(dir);
        kt_test::write_file(dir / "F.TXT", "f");
        for (const char* name : NAMES) {
            if (level == 7) fs::create_directories(dir / name);
            if (level == 8) kt_test::write_file(dir / name, "n");
        }
    }
}

void make_tree(SimMachine& sim) {
    std::string dir = "C:";
    for (int level = 1; level <= testing::PROBE_DEPTH; ++level) {
        dir += "\\" + level_name(level);
        sim.add_dir(dir);
        sim.add_file(dir + "\\F.TXT", "f");
        for (const char* name : NAMES) {
            if (level == 7) sim.add_dir(dir + "\\" + name);
            if (level == 8) sim.add_file(dir + "\\" + name, "n");
        }
    }
}

std::string without_cr(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

std::string answers_of(Machine& m) {
    std::array<char, 8192> out{};
    const std::size_t n = testing::probe_path_limits(m, out);
    return without_cr(std::string(out.data(), n));
}

// PROBE.EXE's answers in DOSBox, as kept.
std::string kept_answers() { return kt_test::read_file(fs::path(KT_LIMITS_DIR) / "dosbox_answers.txt"); }

// 3Bh: MS-DOS keeps a current directory of at most 63 characters; DOSBox
// lets it grow to the path limit, and 47h then writes past its caller's
// 64-byte buffer.
std::string with_ms_dos_current_directory(std::string answers) {
    const std::map<std::string, std::string> differ = {
        {"chdir 8: ok", "chdir 8: 3"},
        {"deepest-chdir 8: ok", "deepest-chdir 7: ok"},
        {"current-dir-length 64: ok", "current-dir-length 62: ok"},
        {"chdir-relative 8: ok", "chdir-relative 8: 3"},
    };
    std::string out;
    for (std::size_t at = 0; at < answers.size();) {
        const std::size_t end = answers.find('\n', at);
        std::string line = answers.substr(at, end - at);
        at = end + 1;
        if (const auto it = differ.find(line); it != differ.end()) line = it->second;
        // From level 7 every name makes a directory of 64 characters or more.
        if (line.starts_with("chdir-name ")) line = line.substr(0, line.find(':')) + ": 3";
        out += line + "\n";
    }
    return out;
}

TEST(PathLimits, TheHostAnswersAsDos) {
    const kt_test::ScratchFolder folder("kt-path-limits");
    make_tree(folder / "c");
    HostMachine host(DriveMap{{'C', folder / "c"}}, folder / "c", folder / "prog");
    EXPECT_EQ(answers_of(host), with_ms_dos_current_directory(kept_answers()));
}

TEST(PathLimits, TheSimulatedPcAnswersAsDos) {
    SimMachine sim;
    make_tree(sim);
    sim.set_current('C');
    EXPECT_EQ(answers_of(sim), with_ms_dos_current_directory(kept_answers()));
}

TEST(PathLimits, DosboxGivesTheKeptAnswers) {
#ifndef KT_PROBE_EXE
    GTEST_SKIP() << "PROBE.EXE is built with the DOS programs alone";
#else
    KT_REQUIRE_DOSBOX();
    const kt_test::ScratchFolder folder("kt-path-limits");
    make_tree(folder / "c");
    fs::create_directories(folder / "probe");
    fs::copy_file(KT_PROBE_EXE, folder / "probe" / "PROBE.EXE");
    dosbox_test::DosRun run;
    run.mounts = {{'C', folder / "c", ""}, {'D', folder / "probe", ""}};
    run.commands = {"D:\\PROBE.EXE > Y:\\OUT.TXT"};
    const dosbox_test::DosResult result = dosbox_test::run_in_dosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(without_cr(result.output), kept_answers());
#endif
}

}  // namespace
}  // namespace dos
