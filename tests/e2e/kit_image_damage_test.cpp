// Images other tools made or damaged, through the built programs: a
// directory entry leading back to the root is "Problem Reading directory"
// in the checker's build, as fsck.fat's complaint about it would suggest;
// images that cannot be a drive are one line on standard error and status
// 64, in the words of what they are.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

TEST(KitImageDamage, TheCheckerBuildSaysProblemReadingForADirectoryLeadingBackToTheRoot) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::diskcheck);
    if (const std::string missing = kt_test::missing_tools({"mkfs.fat", "fsck.fat", "mcopy", "mmd"});
        !missing.empty())
        GTEST_SKIP() << missing;
    const kt_test::ScratchFolder root("kit_damage");
    const fs::path dir = root.path();
    const std::string image = (dir / "a.img").string();
    ASSERT_EQ(outside_tool("mkfs.fat", {"-C", image, "1440"}).status, 0);
    ASSERT_EQ(outside_tool("mmd", {"-i", image, "::SUB", "::SUB/ROOTLNK"}).status, 0);
    write_file(dir / "f.txt", "in SUB");
    ASSERT_EQ(outside_tool("mcopy", {"-i", image, (dir / "f.txt").string(), "::SUB/F.TXT"}).status, 0);
    // ROOTLNK's start cluster set to 0.
    std::string bytes = read_file(image);
    const std::size_t entry = bytes.find("ROOTLNK    ");
    ASSERT_NE(entry, std::string::npos);
    bytes[entry + 26] = bytes[entry + 27] = '\0';
    write_file(image, bytes);
    const kt_test::ProcessResult fsck = outside_tool("fsck.fat", {"-n", image});
    EXPECT_NE(fsck.out.find("Start does point to root directory"), std::string::npos) << fsck.out;

    const fs::path checker = dir / "DISKCHEK.EXE";
    fs::copy_file(KT_DISKCHECK_PROGRAM, checker);
    const kt_test::ProcessResult built = run_in(dir, checker.string(), {"build", "damaged"}, "A=a.img");
    ASSERT_TRUE(built.exited) << built.err;
    EXPECT_NE(built.out.find("Problem Reading directory for A:\\SUB\\ROOTLNK\\\r\n"), std::string::npos)
        << built.out;
    EXPECT_EQ(built.out.find("ROOTLNK\\SUB"), std::string::npos) << built.out;
    EXPECT_NE(built.out.find("A:\\SUB\\F.TXT"), std::string::npos) << built.out;
}

TEST(KitImageDamage, ImagesThatCannotBeADriveSayWhatTheyAre) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::installer);
    if (const std::string missing = kt_test::missing_tools({"mkfs.fat", "mformat"}); !missing.empty())
        GTEST_SKIP() << missing;
    const kt_test::ScratchFolder root("kit_damage");
    const fs::path dir = root.path();
    ASSERT_EQ(outside_tool("mformat", {"-C", "-i", (dir / "cut.img").string(), "-f", "1440", "::"}).status,
              0);
    fs::resize_file(dir / "cut.img", 1000 * 512);
    ASSERT_EQ(outside_tool("mkfs.fat", {"-F", "32", "-C", (dir / "fat32.img").string(), "70000"}).status, 0);
    struct Case {
        const char* image;
        const char* reason;
    };
    for (const Case c : {Case{"cut.img",
                              "(the image is shorter than the disk it holds (the boot sector claims 2880 "
                              "sectors, the image has 1000))"},
                         Case{"fat32.img", "(a FAT32 disk, which DOS 5 cannot read)"}}) {
        const kt_test::ProcessResult r = run_in(dir, KT_INSTALL_PROGRAM, {}, std::string("C=") + c.image);
        EXPECT_EQ(r.status, 64) << c.image;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kit_test
