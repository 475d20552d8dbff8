// The installer started with odd standard streams: one of them closed, or a
// reader that goes away early. The disk it reads from never changes, and a
// run that can go on ends with its own exit code.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

void expect_game_in(const fs::path& dir) {
    const fs::path demo = DemoDrives::demo();
    EXPECT_TRUE(read_file(dir / "README.TXT") == read_file(demo / "README.TXT"));
    EXPECT_TRUE(read_file(dir / "KORVAL.LFF") == read_file(demo / "KORVAL.LFF"));
}

struct ClosedStream {
    int fd;
    int status;  // without keys the run ends as a break
};

void PrintTo(const ClosedStream& c, std::ostream* os) { *os << "descriptor " << c.fd; }

class InstallWithAClosedStream : public ::testing::TestWithParam<ClosedStream> {};

TEST_P(InstallWithAClosedStream, LeavesTheDiskAsItWas) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    const auto before = tree_snapshot(drives.a());
    kt_test::ProcessRun run = install_run(drives, "c\n\n", drives.dosdrives());
    run.closed_fds = {GetParam().fd};
    if (GetParam().fd == 0) run.input.clear();
    const kt_test::ProcessResult result = kt_test::run_process(run);

    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, GetParam().status) << result.out;
    EXPECT_TRUE(tree_snapshot(drives.a()) == before) << "a file of A: changed";
    if (GetParam().status == 0) expect_game_in(drives.c() / "KORVAL");
}

INSTANTIATE_TEST_SUITE_P(Descriptors, InstallWithAClosedStream,
                         ::testing::Values(ClosedStream{0, 130}, ClosedStream{1, 0}, ClosedStream{2, 0}),
                         [](const auto& info) { return "fd" + std::to_string(info.param.fd); });

TEST(InstallWithAReaderThatGoesAway, RunsToItsEndAndExitsWithItsOwnCode) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    kt_test::ProcessRun run = install_run(drives, "c\n\n", drives.dosdrives());
    run.read_output_up_to = 100;
    const kt_test::ProcessResult result = kt_test::run_process(run);

    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.size(), 100u);
    expect_game_in(drives.c() / "KORVAL");
}

}  // namespace
}  // namespace kit_test
