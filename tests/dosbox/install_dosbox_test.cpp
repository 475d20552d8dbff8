// INSTALL.EXE of the demo set, run in DOSBox: the host's end-to-end cases
// again, with the same expected bytes and files.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_harness.h"
#include "tests/e2e/install_transcript.h"
#include "tests/support/built_programs.h"
#include "tests/support/outside_tool.h"

namespace dosbox_test {
namespace {

using kit_test::DemoDrives;

const std::string RUN_INSTALL = "INSTALL.EXE < Y:\\KEYS.TXT > Y:\\OUT.TXT";

// Disk 1 (with KORVAL.2 when disk 2 is "inserted") as floppy drive A:,
// an empty hard disk C:, the installer started at A:\.
DosRun install_run(const DemoDrives& drives, const std::string& keys) {
    DosRun run;
    run.mounts = {{'A', drives.a(), "-t floppy"}, {'C', drives.c(), ""}};
    run.start_drive = 'A';
    run.commands = {RUN_INSTALL};
    run.keys = keys;
    return run;
}

std::string tail(const std::string& text) {
    return text.substr(text.size() - std::min<std::size_t>(200, text.size()));
}

TEST(DosboxInstall, InstallsTheDemoSetWithTheHostsDialogue) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(true);
    // From a file DOS hands Enter over as a carriage return alone.
    const DosResult result = run_in_dosbox(install_run(drives, "c\r\r"));
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.output == kit_test::expected_transcript(drives)) << "got:\n" << result.output;
    kit_test::expect_installed_game(drives.c() / "KORVAL", drives);
}

// The installer finds its files beside itself, from the program path at the
// end of the environment, however many strings stand before it.
TEST(DosboxInstall, InstallsFromItsOwnDirectoryBehindALongEnvironment) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(true);
    const fs::path sub = drives.a() / "SET";
    fs::create_directories(sub);
    for (const std::string& name : kit_test::file_names(drives.a())) {
        if (name != "SET") fs::rename(drives.a() / name, sub / name);
    }
    DosRun run = install_run(drives, "c\r\r");
    for (int i = 0; i < 12; ++i)
        run.setup.push_back("set PAD" + std::to_string(i) + "=" + std::string(60, 'x'));
    run.commands = {"A:\\SET\\INSTALL.EXE < Y:\\KEYS.TXT > Y:\\OUT.TXT"};
    const DosResult result = run_in_dosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0) << tail(result.output);
    EXPECT_NE(result.output.find("Copying A:\\SET\\README.TXT to C:\\KORVAL\\README.TXT "), std::string::npos)
        << result.output;
    EXPECT_TRUE(kit_test::read_file(drives.c() / "KORVAL" / "KORVAL.LFF") ==
                kit_test::read_file(DemoDrives::demo() / "KORVAL.LFF"));
}

TEST(DosboxInstall, Disk2StillMissingEndsWithExitCode2) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(false);
    const DosResult result = run_in_dosbox(install_run(drives, "c\r\r"));
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(result.output.ends_with("\r\n\nERROR: Can't open file A:\\KORVAL.2  \r\n\a"))
        << tail(result.output);
    EXPECT_TRUE(kit_test::read_file(drives.c() / "KORVAL" / "KORVAL.DAT") ==
                kit_test::read_file(drives.a() / "KORVAL.1"));
    EXPECT_FALSE(fs::exists(drives.c() / "KORVAL" / "KORVAL.LFF"));
}

TEST(DosboxInstall, AsksAgainAfterAnUnknownDriveAndMakesATypedDirectory) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(true);
    const fs::path e = drives.root() / "E";
    fs::create_directories(e);
    DosRun run = install_run(drives, "dengames\r\r");
    run.mounts.push_back({'E', e, ""});
    const DosResult result = run_in_dosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0) << tail(result.output);
    const std::string prompt = "\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) ";
    EXPECT_NE(result.output.find(prompt + "D:\r\n\n  ERROR: Invalid drive.\r\n\n\a" + prompt + "E:\r\n\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Copying A:\\README.TXT to E:\\GAMES\\README.TXT "), std::string::npos);
    EXPECT_TRUE(fs::is_empty(drives.c()));
    kit_test::expect_installed_game(e / "GAMES", drives);
}

TEST(DosboxInstall, LessThan4MiBFreeEndsWithExitCode3) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(true);
    const fs::path d = drives.root() / "D";
    fs::create_directories(d);
    DosRun run = install_run(drives, "d");
    run.mounts.push_back({'D', d, "-freesize 1"});
    const DosResult result = run_in_dosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_TRUE(
        result.output.ends_with("D:\r\n\n  ERROR: Not enough space on drive. Korval Thrane needs 4Mb\r\n\a"))
        << tail(result.output);
    EXPECT_TRUE(fs::is_empty(d));
}

// Keys that run out end the installer as a break wherever it waits, as on
// the host: the same screen up to "^C" and a line end, the same files, and
// status 130, where DOS alone would hand the file's last byte back for ever
// (a prompt waiting, a line filled, a refused directory tried again and
// again) or wait for a key from NUL.
TEST(DosboxInstall, KeysRunningOutEndTheProgramAsABreakAsOnTheHost) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    KT_REQUIRE_DOSBOX();
    struct Case {
        const char* name;
        std::string keys;
        const char* input;  // what standard input is redirected from
    };
    const Case cases[] = {
        {"at the directory question", "c", "Y:\\KEYS.TXT"},
        {"in the directory line", "cn", "Y:\\KEYS.TXT"},
        {"after a refused directory", "cn\\nope\\deep\r", "Y:\\KEYS.TXT"},
        {"at the disk-2 prompt", "c\r", "Y:\\KEYS.TXT"},
        {"from NUL, at the drive prompt", "", "NUL"},
    };
    for (const Case& c : cases) {
        const DemoDrives host_drives(true);
        kt_test::ProcessRun host_run = kit_test::install_run(host_drives, c.keys, host_drives.dosdrives());
        host_run.give_up_after = std::chrono::seconds(30);
        const kt_test::ProcessResult host = kt_test::run_process(host_run);
        ASSERT_TRUE(host.exited) << c.name;
        EXPECT_EQ(host.status, 130) << c.name;
        EXPECT_TRUE(host.out.ends_with("^C\r\n")) << c.name << ": " << tail(host.out);

        const DemoDrives drives(true);
        DosRun run = install_run(drives, c.keys);
        run.commands = {std::string("INSTALL.EXE < ") + c.input + " > Y:\\OUT.TXT"};
        run.time_limit = std::chrono::seconds(30);
        const DosResult dos = run_in_dosbox(run);
        ASSERT_TRUE(dos.finished) << c.name << ": DOSBox did not end in time; " << tail(dos.output);
        EXPECT_EQ(dos.exit_code, 130) << c.name;
        EXPECT_TRUE(dos.output == host.out) << c.name << "\nDOS:\n"
                                            << tail(dos.output) << "\nhost:\n"
                                            << tail(host.out);
        EXPECT_TRUE(kit_test::tree_snapshot(drives.c()) == kit_test::tree_snapshot(host_drives.c()))
            << c.name;
    }
}

// The way docs/dos-build.md gives for DOSBox 0.74-3, which takes a list of
// images only for CDs: the files of both images copied by mcopy into one
// folder, mounted as floppy A:; then the install, and the images' files
// installed.
TEST(DosboxInstall, InstallsAsTheDocsSayFromBothImagesCopiedIntoOneFolder) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const fs::path mcopy = kt_test::find_tool("mcopy");
    if (mcopy.empty()) GTEST_SKIP() << kt_test::missing_tools({"mcopy"}) << ": mtools";
    const kt_test::ScratchFolder dir("dosbox_both");
    const fs::path both = dir.path() / "both";
    const fs::path c = dir.path() / "dosbox-c";
    fs::create_directories(both);
    fs::create_directories(c);
    for (const char* image : {"disk1.img", "disk2.img"}) {
        const kt_test::ProcessResult copied = kt_test::outside_tool(
            "mcopy", {"-i", (DemoDrives::demo() / image).string(), "::*", both.string() + "/"});
        ASSERT_EQ(copied.status, 0) << image << ": " << copied.err;
    }
    DosRun run;
    run.mounts = {{'A', both, "-t floppy"}, {'C', c, ""}};
    run.start_drive = 'A';
    run.commands = {RUN_INSTALL};
    run.keys = "c\r\r";
    const DosResult result = run_in_dosbox(run);
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0) << tail(result.output);
    EXPECT_NE(result.output.find("Korval Thrane is now installed."), std::string::npos) << tail(result.output);
    const fs::path game = c / "KORVAL";
    EXPECT_TRUE(kit_test::read_file(game / "KORVAL.DAT") ==
                kit_test::read_file(DemoDrives::demo() / "disk1" / "KORVAL.1") +
                    kit_test::read_file(DemoDrives::demo() / "disk2" / "KORVAL.2"));
    EXPECT_TRUE(kit_test::read_file(game / "KORVAL.LFF") == kit_test::read_file(DemoDrives::demo() / "KORVAL.LFF"));
}

// A failing system check prints its message alone, and nothing else runs.
TEST(DosboxInstall, MissingSystemRequirementsEndWithExitCode1) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    struct Case {
        const char* name;
        std::vector<std::string> config;
        std::vector<std::string> setup;
        std::string message;
    };
    const Case cases[] = {
        {"DOS 2.11", {}, {"ver set 2 11"}, "Requires DOS version 3.00 or above."},
        {"an EGA", {"[dosbox]", "machine=ega"}, {}, "Requires a VGA video card."},
    };
    for (const Case& c : cases) {
        const DemoDrives drives(true);
        DosRun run = install_run(drives, "c\r\r");
        run.config = c.config;
        run.setup = c.setup;
        const DosResult result = run_in_dosbox(run);
        ASSERT_TRUE(result.finished) << c.name << ": " << result.log;
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_EQ(result.output, c.message) << c.name;
        EXPECT_TRUE(fs::is_empty(drives.c())) << c.name;
    }
}

}  // namespace
}  // namespace dosbox_test
