// Keys typed on a UTF-8 terminal reach the installer in code page 437, one
// key per character (é and one Backspace leave nothing of it behind), and
// the directory made of them has the same characters on the host.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

TEST(InstallOnATerminal, TakesAUtf8CharacterAsOneKey) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    kt_test::ProcessRun run = install_run(drives, "cn\xc3\xa9\x7fgames\xc3\xa9\r\r", drives.dosdrives());
    const kt_test::ProcessResult result = kt_test::run_on_terminal(run);

    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
    // The echo shows é (82h) as its glyph, then erases that one character.
    EXPECT_NE(result.out.find("Enter directory for game: \xc3\xa9\b \bGAMES\xc3\xa9\r\n"), std::string::npos)
        << result.out;
    const std::string made = "GAMES\xc3\xa9";
    EXPECT_EQ(file_names(drives.c()), std::vector<std::string>{made});
    EXPECT_TRUE(read_file(drives.c() / made / "KORVAL.LFF") == read_file(DemoDrives::demo() / "KORVAL.LFF"));
}

}  // namespace
}  // namespace kit_test
