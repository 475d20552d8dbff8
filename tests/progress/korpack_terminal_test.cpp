// korpack pack and unpack with standard error on a terminal and redirected.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_programs.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sample_data.h"

namespace {

using kt_test::blank;
using kt_test::screen_line;
using Outcome = kt_test::ProcessResult;

// korpack with standard error on a terminal, or on a pipe.
kt_test::ProcessResult korpack(const std::vector<std::string>& args, bool on_terminal) {
    kt_test::ProcessRun run;
    run.program = KT_KORPACK_PROGRAM;
    run.args = args;
    run.error_on_terminal = on_terminal;
    return kt_test::run_process(run);
}

class KorpackTerminal : public ::testing::Test {
  protected:
    kt_test::ScratchFolder dir{"korpack-terminal"};

    void SetUp() override {
        KT_SKIP_UNLESS_BUILT(kt_test::built::korpack);
        // Large enough for the indicator to be on, whether or not it gets
        // drawn before the work is done.
        kt_test::write_file(dir / "game.bin", sample_data::text(3 << 20));
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::string bytes_of(const char* name) const { return kt_test::read_file(dir / name); }
};

TEST_F(KorpackTerminal, OnATerminalTheLineIsGoneWhenTheWorkIsDone) {
    const Outcome pack = korpack({"pack", path("game.bin"), path("KORVAL.DAT")}, true);
    EXPECT_EQ(pack.status, 0) << pack.err;
    EXPECT_TRUE(blank(screen_line(pack.err))) << screen_line(pack.err);
    EXPECT_EQ(pack.err.find('\n'), std::string::npos) << pack.err;

    const Outcome unpack = korpack({"unpack", path("KORVAL.DAT"), path("back.bin")}, true);
    EXPECT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_TRUE(blank(screen_line(unpack.err))) << screen_line(unpack.err);
    EXPECT_TRUE(bytes_of("back.bin") == bytes_of("game.bin"));
}

TEST_F(KorpackTerminal, RedirectedStandardErrorGetsNothing) {
    const Outcome pack = korpack({"pack", path("game.bin"), path("KORVAL.DAT")}, false);
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.err, "");
    const Outcome unpack = korpack({"unpack", path("KORVAL.DAT"), path("back.bin")}, false);
    EXPECT_EQ(unpack.status, 0);
    EXPECT_EQ(unpack.err, "");
    EXPECT_TRUE(bytes_of("back.bin") == bytes_of("game.bin"));
}

}  // namespace
