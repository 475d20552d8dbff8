// Interrupts where they hurt most, delivered by strace right after each
// rename a run makes (and, for the other answer, before its output is in
// place): mkdisks leaves the earlier OUT or the whole new set, korpack the
// old file or the new one, and the exit status says which: 0 for the new,
// 130 (the interrupt's) for the old. Without renameat2 (strace makes it
// fail) the two renames that stand in for the swap hold as well.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <map>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

constexpr const char* RENAMES = "rename,renameat,renameat2";

// The program under strace with `injections`; what it did is logged to
// trace_file when one is named.
kt_test::ProcessResult traced(const fs::path& dir, const std::vector<std::string>& injections,
                              const std::vector<std::string>& command, const fs::path& trace_file = {}) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool("strace").string();
    run.args = {"-f", "-qq", "-e", std::string("trace=") + RENAMES + ",mkdir,fsync"};
    for (const std::string& injection : injections) run.args.insert(run.args.end(), {"-e", injection});
    run.args.insert(run.args.end(), {"-o", trace_file.empty() ? "/dev/null" : trace_file.string()});
    run.args.insert(run.args.end(), command.begin(), command.end());
    run.working_dir = dir;
    run.unset_env.push_back("SOURCE_DATE_EPOCH");
    // The leak checker of a sanitized build cannot run under ptrace.
    run.env["ASAN_OPTIONS"] = "detect_leaks=0";
    return kt_test::run_process(run);
}

// How many of the logged calls are renames.
int renames_in(const fs::path& trace_file) {
    int count = 0;
    for (const std::string& line : lines_of(read_file(trace_file))) {
        if (line.find(" rename(") != std::string::npos || line.find(" renameat(") != std::string::npos ||
            line.find(" renameat2(") != std::string::npos)
            ++count;
    }
    return count;
}

// OUT as an earlier demo and its owner left it: the old game files, an
// empty disk folder, a file and a folder of the owner's.
void lay_out_earlier(const fs::path& out) {
    for (const char* name : {"KORVAL.EXE", "README.TXT", "KORVAL.LFF"}) write_file(out / name, std::string("old ") + name);
    fs::create_directories(out / "disk1");
    write_file(out / "notes.txt", "mine");
    write_file(out / "keep" / "a.txt", "mine too");
}

TEST(KitInterrupt, MkdisksLeavesTheEarlierOutputOrTheWholeNewSet) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::dos_install, kt_test::built::dos_diskchek);
    if (kt_test::find_tool("strace").empty()) GTEST_SKIP() << kt_test::missing_tools({"strace"});
    const kt_test::ScratchFolder scratch("kit_interrupt");
    const std::vector<std::string> demo{KT_MKDISKS_PROGRAM, "demo", "--images", "out"};
    // What a whole run makes of that OUT.
    const fs::path reference = scratch.path() / "reference";
    lay_out_earlier(reference / "out");
    ASSERT_EQ(traced(reference, {}, demo).status, 0);
    const std::map<std::string, std::string> whole = everything_in(reference / "out");

    for (const bool exchange : {true, false}) {
        std::vector<std::string> injections;
        if (!exchange) injections.push_back("inject=renameat2:error=EINVAL");
        const fs::path counting = scratch.path() / (exchange ? "count" : "count_without");
        lay_out_earlier(counting / "out");
        ASSERT_EQ(traced(counting, injections, demo, counting / "trace").status, 0);
        const int renames = renames_in(counting / "trace");
        EXPECT_GE(renames, exchange ? 2 : 4);  // the owner's folder carried over, the swap
        for (int n = 0; n <= renames; ++n) {
            const std::string what = (exchange ? "exchange, " : "two renames, ") +
                                     (n == 0 ? std::string("at the first fsync") : "after rename " + std::to_string(n));
            const fs::path dir = scratch.path() / ("run" + std::to_string(exchange) + std::to_string(n));
            lay_out_earlier(dir / "out");
            const std::map<std::string, std::string> earlier = everything_in(dir / "out");
            std::vector<std::string> with = injections;
            with.push_back(n == 0 ? "inject=fsync:signal=SIGINT:when=1"
                                  : std::string("inject=") + RENAMES + ":signal=SIGINT:when=" + std::to_string(n));
            const kt_test::ProcessResult r = traced(dir, with, demo);
            if (n == 0) {
                EXPECT_TRUE(!r.exited && r.signal == SIGINT) << what << ": " << r.status << r.err;
                EXPECT_TRUE(everything_in(dir / "out") == earlier) << what;
            } else {
                EXPECT_TRUE(r.exited && r.status == 0) << what << ": " << r.signal << r.err;
                EXPECT_TRUE(everything_in(dir / "out") == whole) << what;
            }
            EXPECT_EQ(file_names(dir), std::vector<std::string>{"out"}) << what << ": a temporary is left";
        }
    }
}

TEST(KitInterrupt, KorpackWritesTheLongestNameAndItsStatusSaysWhichFileIsThere) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::korpack);
    const kt_test::ScratchFolder scratch("kit_interrupt");
    write_file(scratch.path() / "data", noise(200000));
    // 254 characters: its temporary must keep to the host's 255.
    const std::string name(254, 'k');
    const kt_test::ProcessResult made = run_in(scratch.path(), KT_KORPACK_PROGRAM, {"pack", "data", name});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string packed = read_file(scratch.path() / name);
    ASSERT_FALSE(packed.empty());
    if (kt_test::find_tool("strace").empty()) GTEST_SKIP() << kt_test::missing_tools({"strace"});

    for (const bool after : {false, true}) {
        write_file(scratch.path() / name, "old");
        const kt_test::ProcessResult r =
            traced(scratch.path(), {after ? std::string("inject=") + RENAMES + ":signal=SIGINT:when=1"
                                          : "inject=fsync:signal=SIGINT:when=1"},
                   {KT_KORPACK_PROGRAM, "pack", "data", name});
        if (after) {
            EXPECT_TRUE(r.exited && r.status == 0) << r.signal << r.err;
            EXPECT_TRUE(read_file(scratch.path() / name) == packed);
        } else {
            EXPECT_TRUE(!r.exited && r.signal == SIGINT) << r.status << r.err;
            EXPECT_EQ(read_file(scratch.path() / name), "old");
        }
        EXPECT_EQ(file_names(scratch.path()), (std::vector<std::string>{"data", name})) << after;
    }
}

}  // namespace
}  // namespace kit_test
