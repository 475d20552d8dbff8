// The kit and other programs on the same image files at the same time:
// mtools adds a file to the C: image while the installer waits for disk 2,
// and the install ends over a clean image with both its files and the
// other program's (fsck.fat and mcopy judge); the source images, which the
// installer only reads, stay free for other programs meanwhile.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/e2e/staged_run.h"
#include "tests/support/built_programs.h"
#include "tests/support/file_lock.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

using kt_test::locked_by_someone;

TEST(KitImageSharing, AFileAnotherProgramAddsDuringTheInstallSurvivesIt) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    if (const std::string missing = kt_test::missing_tools({"mkfs.fat", "fsck.fat", "mcopy"});
        !missing.empty())
        GTEST_SKIP() << missing;
    const kt_test::ScratchFolder root("kit_sharing");
    const fs::path dir = root.path();
    for (const char* disk : {"disk1.img", "disk2.img"}) fs::copy_file(DemoDrives::demo() / disk, dir / disk);
    const std::string c_image = (dir / "c.img").string();
    ASSERT_EQ(outside_tool("mkfs.fat", {"-C", c_image, "16384"}).status, 0);
    const std::string other = noise(300 * 1024);
    write_file(dir / "other.bin", other);

    kt_test::ProcessRun run;
    run.program = KT_INSTALL_PROGRAM;
    run.env["DOSDRIVES"] = "A=disk1.img,disk2.img;C=c.img";
    run.working_dir = dir;
    bool sources_free = false;
    const kt_test::ProcessResult r = run_in_steps(
        run, {{"", {}, "c\n"},
              {"Insert disk 2",
               [&] {
                   sources_free =
                       !locked_by_someone(dir / "disk1.img") && !locked_by_someone(dir / "disk2.img");
                   const kt_test::ProcessResult added =
                       outside_tool("mcopy", {"-i", c_image, (dir / "other.bin").string(), "::OTHER.BIN"});
                   EXPECT_EQ(added.status, 0) << added.err;
               },
               "\n"}});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Korval Thrane is now installed."), std::string::npos) << r.out;
    EXPECT_TRUE(sources_free) << "the installer holds a lock on a source image it only reads";

    const kt_test::ProcessResult fsck = outside_tool("fsck.fat", {"-n", c_image});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    const auto copied_out = [&](const std::string& name) {
        const kt_test::ProcessResult out = outside_tool("mcopy", {"-n", "-i", c_image, "::" + name, "-"});
        EXPECT_EQ(out.status, 0) << name << out.err;
        return out.out;
    };
    EXPECT_TRUE(copied_out("OTHER.BIN") == other);
    const fs::path demo = DemoDrives::demo();
    EXPECT_TRUE(copied_out("KORVAL/KORVAL.LFF") == read_file(demo / "KORVAL.LFF"));
    EXPECT_TRUE(copied_out("KORVAL/KORVAL.DAT") ==
                read_file(demo / "disk1" / "KORVAL.1") + read_file(demo / "disk2" / "KORVAL.2"));
    EXPECT_TRUE(copied_out("KORVAL/KORVAL.EXE") == read_file(demo / "disk1" / "KORVAL.0"));
}

}  // namespace
}  // namespace kit_test
