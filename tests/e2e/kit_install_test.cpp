// Installs the demo disk set with the built installer, from drive A: to a
// fresh drive, keys scripted on standard input.
#include <gtest/gtest.h>

#include "tests/e2e/install_transcript.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

TEST(KitInstall, InstallsTheDemoSetWithTheExpectedDialogue) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    // C, Enter for \KORVAL, Enter at the disk-2 prompt.
    const kt_test::ProcessResult result = run_install(drives, "c\n\n", drives.dosdrives());
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out == expected_transcript(drives)) << "got:\n" << result.out;
    expect_installed_game(drives.c() / "KORVAL", drives);
}

TEST(KitInstall, Disk2StillMissingEndsWithExitCode2AndKeepsKorval1) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(false);
    const kt_test::ProcessResult result = run_install(drives, "c\n\n", drives.dosdrives());
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 2);
    // The stored name's two blanks are part of the path shown.
    const std::string ending = "\r\n\nERROR: Can't open file A:\\KORVAL.2  \r\n\a";
    EXPECT_TRUE(result.out.ends_with(ending))
        << result.out.substr(result.out.size() - std::min<std::size_t>(200, result.out.size()));
    EXPECT_TRUE(read_file(drives.c() / "KORVAL" / "KORVAL.DAT") == read_file(drives.a() / "KORVAL.1"));
    EXPECT_FALSE(fs::exists(drives.c() / "KORVAL" / "KORVAL.LFF"));
}

TEST(KitInstall, AsksAgainAfterAnUnknownDriveAndMakesATypedDirectory) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    const fs::path e = drives.root() / "E";
    fs::create_directories(e);
    // D: is not mapped; E: is. No to \KORVAL, then GAMES typed.
    const kt_test::ProcessResult result = run_install(drives,
                                                      "d"
                                                      "e"
                                                      "n"
                                                      "games\n"
                                                      "\n",
                                                      drives.dosdrives() + ";E=" + e.string());
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string prompt = "\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) ";
    EXPECT_NE(result.out.find(prompt + "D:\r\n\n  ERROR: Invalid drive.\r\n\n\a" + prompt + "E:\r\n\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Copying A:\\README.TXT to E:\\GAMES\\README.TXT "), std::string::npos);
    EXPECT_TRUE(fs::is_empty(drives.c()));
    expect_installed_game(e / "GAMES", drives);
}

}  // namespace
}  // namespace kit_test
