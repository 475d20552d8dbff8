// The host installer, scripted from its standard input, from a disk folder
// mapped as A: to a C: drive, through the dialogue and the four copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/built_programs.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using kt_test::read_file;
using kt_test::write_file;

// Bytes that differ from block to block, so a block copied twice or
// dropped shows.
std::string pattern(std::size_t size, std::uint8_t seed) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 65535 + seed) & 0xFF);
    return out;
}

class InstallCopyEndToEnd : public ::testing::Test {
  protected:
    // Sizes chosen for 1, 2, 3 and 1 progress marks (blocks of 65,535).
    const std::string readme = "Korval Thrane\r\nRead me first.\r\n";
    const std::string korval0 = pattern(70000, 1);
    const std::string korval1 = pattern(131071, 2);
    const std::string korval2 = pattern(65535, 3);

    kt_test::ScratchFolder scratch{"kt_install_copy"};
    fs::path root;
    fs::path disk;

    void SetUp() override {
        KT_SKIP_UNLESS_BUILT(kt_test::built::installer);
        root = scratch.path();
        disk = root / "disk";
        fs::create_directories(disk);
        write_file(disk / "README.TXT", readme);
        write_file(disk / "KORVAL.0", korval0);
        write_file(disk / "KORVAL.1", korval1);
        // Disk 2 is the same folder: the prompt checks nothing.
        write_file(disk / "KORVAL.2", korval2);
    }

    // Started from inside the disk folder, so the installer stands in A:'s root.
    kt_test::ProcessResult install(const fs::path& c_drive, const std::string& keys) {
        kt_test::ProcessRun run;
        run.program = KT_INSTALL_PROGRAM;
        run.env["DOSDRIVES"] = "A=" + disk.string() + ";C=" + c_drive.string();
        run.working_dir = disk;
        run.input = keys;
        return kt_test::run_process(run);
    }

    void expect_installed_in(const fs::path& dir) {
        ASSERT_TRUE(fs::is_directory(dir));
        EXPECT_EQ(read_file(dir / "README.TXT"), readme);
        EXPECT_EQ(read_file(dir / "KORVAL.EXE"), korval0);
        EXPECT_EQ(read_file(dir / "KORVAL.DAT"), korval1 + korval2);
        // The sources are read, never touched.
        EXPECT_EQ(read_file(disk / "README.TXT"), readme);
        EXPECT_EQ(read_file(disk / "KORVAL.1"), korval1);
    }
};

TEST_F(InstallCopyEndToEnd, DialogueAndCopiesToAFreshDrive) {
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    // A is swallowed, c taken; no to the default, games\ typed; Enter at
    // the disk-2 prompt.
    const kt_test::ProcessResult result = install(dest, "acngames\\\n\n");
    ASSERT_FALSE(result.killed_by_watchdog);

    // The unpacking stage after the "Making" line is not this test's business.
    const std::string expected = read_file(fs::path(KT_FIXTURES_DIR) / "install_copy_transcript.bin");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(result.out.substr(0, expected.size()), expected) << "stderr: " << result.err;
    expect_installed_in(dest / "GAMES");
}

// C: is the folder that holds the disk folder, so C:\DISK is A:\ under
// another name: the copy would cut README.TXT to nothing.
TEST_F(InstallCopyEndToEnd, SourceFolderReachedThroughAnotherDriveIsRefused) {
    const kt_test::ProcessResult result = install(root, "cndisk\ngames\n\n");
    ASSERT_FALSE(result.killed_by_watchdog);

    const std::string refusal =
        "  Enter directory for game: DISK\r\n\r\n"
        "  ERROR: That is the directory the game is installed from.\r\n\n\a"
        "  Enter directory for game: GAMES\r\n\r\n";
    EXPECT_NE(result.out.find(refusal), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Making KORVAL.LFF "), std::string::npos);
    expect_installed_in(root / "GAMES");
    EXPECT_FALSE(fs::exists(disk / "KTSAME.$$$"));
}

}  // namespace
