// The installer's source files reached a second way from the destination:
// a stale probe file beside a folder mapped twice, a hard link, a symbolic
// link inside a drive. No run cuts a source file: the directory is refused,
// or the copy ends with "Can't create file" and exit code 2.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

const std::string SAME_DIR =
    "  ERROR: That is the directory the game is installed from.\r\n\n\a"
    "  Enter directory for game: ";
const std::string CANT_CREATE_README = "ERROR: Can't create file C:\\KORVAL\\README.TXT\r\n\a";

// C: is the folder that holds A:'s folder, so C:\A is A:\ again.
std::string c_above_a(const DemoDrives& drives) {
    return "A=" + drives.a().string() + ";C=" + drives.root().string();
}

TEST(InstallOntoItsSource, ThroughASecondDriveLetterIsRefusedDespiteAStaleProbeFile) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    write_file(drives.a() / "KTSAME.$$$", "");
    const auto before = tree_snapshot(drives.a());
    const kt_test::ProcessResult result = run_install(drives, "cna\ngames\n\n", c_above_a(drives));

    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("  Enter directory for game: A\r\n\r\n" + SAME_DIR + "GAMES"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(tree_snapshot(drives.a()) == before) << "a file of A: changed";
    EXPECT_TRUE(read_file(drives.root() / "GAMES" / "README.TXT") == read_file(drives.a() / "README.TXT"));
}

struct SecondName {
    const char* name;
    void (*lay_out)(const DemoDrives&);
};

void PrintTo(const SecondName& s, std::ostream* os) { *os << s.name; }

const SecondName NAMES[] = {
    {"HardLink",
     [](const DemoDrives& d) {
         fs::create_directories(d.root() / "KORVAL");
         fs::create_hard_link(d.a() / "README.TXT", d.root() / "KORVAL" / "README.TXT");
     }},
    {"SymbolicLinkInsideTheDrive",
     [](const DemoDrives& d) {
         fs::create_directories(d.root() / "KORVAL");
         fs::create_symlink("../A/README.TXT", d.root() / "KORVAL" / "README.TXT");
     }},
};

class InstallOverALinkedSourceFile : public ::testing::TestWithParam<SecondName> {};

TEST_P(InstallOverALinkedSourceFile, EndsWithCantCreateAndLeavesTheSourceWhole) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    GetParam().lay_out(drives);
    const auto before = tree_snapshot(drives.a());
    const kt_test::ProcessResult result = run_install(drives, "cy\n", c_above_a(drives));

    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.ends_with(CANT_CREATE_README)) << result.out;
    EXPECT_TRUE(tree_snapshot(drives.a()) == before) << "a file of A: changed";
}

INSTANTIATE_TEST_SUITE_P(Links, InstallOverALinkedSourceFile, ::testing::ValuesIn(NAMES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit_test
