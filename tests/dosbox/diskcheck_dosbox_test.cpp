// DISKCHEK.EXE of the demo set, run in DOSBox: disk 1's image mounted as
// A: checks out whole, damage shows on its file's line, and the checker's
// own build mode there writes the very table mkdisks wrote on the host.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_harness.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/outside_tool.h"

namespace dosbox_test {
namespace {

using kit_test::DemoDrives;

const std::string RUN_CHECKER = "DISKCHEK.EXE > Y:\\OUT.TXT";

std::map<std::string, std::string> all(const std::string& verdict) {
    std::map<std::string, std::string> verdicts;
    for (const char* path : {"A:\\INSTALL.EXE", "A:\\KORVAL.0", "A:\\KORVAL.1", "A:\\README.TXT"})
        verdicts[path] = verdict;
    return verdicts;
}

// A copy of disk 1's image, which a run may write.
class Disk1Image {
  public:
    Disk1Image() : dir_("dosbox_image") { fs::copy_file(DemoDrives::demo() / "disk1.img", path()); }
    fs::path path() const { return dir_.path() / "disk1.img"; }

  private:
    kt_test::ScratchFolder dir_;
};

// Disk 1 is full, KORVAL.1 taking every cluster left, and a rebuild needs
// room for the checker's copy: disk 1's files in the order of its
// directory, on a 2.88 MB image made by mtools. Empty where that fails.
fs::path roomy_disk1(const kt_test::ScratchFolder& dir) {
    const fs::path image = dir.path() / "disk1-2880k.img";
    auto mtool = [](const std::string& name, const std::vector<std::string>& args) {
        return kt_test::outside_tool(name, args).status == 0;
    };
    if (!mtool("mformat", {"-C", "-i", image.string(), "-f", "2880", "-v", "KORDISK1", "::"})) return {};
    for (const char* name : {"KORVAL.0", "KORVAL.1", "INSTALL.EXE", "README.TXT", "DISKCHEK.EXE"}) {
        const fs::path file = DemoDrives::demo() / "disk1" / name;
        if (!mtool("mcopy", {"-i", image.string(), file.string(), std::string("::") + name})) return {};
    }
    return image;
}

DosRun checker_run(const Mount& a, std::vector<std::string> commands) {
    DosRun run;
    run.mounts = {a};
    run.start_drive = 'A';
    run.commands = std::move(commands);
    return run;
}

TEST(DosboxDiskcheck, FindsDisk1OfTheImageIntact) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    if (!fs::exists(DemoDrives::demo() / "disk1.img")) GTEST_SKIP() << "the demo set has no images (mtools)";
    const Disk1Image image;
    const DosResult result =
        run_in_dosbox(checker_run({'A', image.path(), "-t floppy", true}, {RUN_CHECKER}));
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("Checking CheckSums for \"kordisk1\"."), std::string::npos) << result.output;
    EXPECT_EQ(kit_test::verdicts(result.output), all("OK")) << result.output;
}

TEST(DosboxDiskcheck, ReportsAChangedByteAndAMissingFile) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const DemoDrives drives(false);
    std::string korval1 = kit_test::read_file(drives.a() / "KORVAL.1");
    korval1[korval1.size() / 2] ^= 0x01;
    kit_test::write_file(drives.a() / "KORVAL.1", korval1);
    fs::remove(drives.a() / "README.TXT");

    const DosResult result = run_in_dosbox(checker_run({'A', drives.a(), "-t floppy"}, {RUN_CHECKER}));
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0);
    std::map<std::string, std::string> expected = all("OK");
    expected["A:\\KORVAL.1"] = "FAIL (Checksums dont match)";
    expected["A:\\README.TXT"] = "FAIL (Cant Open)";
    EXPECT_EQ(kit_test::verdicts(result.output), expected) << result.output;
}

TEST(DosboxDiskcheck, BuildsOnTheImageTheTableMkdisksWrote) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    const fs::path mcopy = kt_test::find_tool("mcopy");
    if (mcopy.empty()) GTEST_SKIP() << kt_test::missing_tools({"mcopy"}) << ": mtools";
    if (const std::string missing = kt_test::missing_tools({"mformat"}); !missing.empty())
        GTEST_SKIP() << missing << ": mtools";
    const kt_test::ScratchFolder dir("dosbox_image");
    const fs::path image = roomy_disk1(dir);
    ASSERT_FALSE(image.empty()) << "mtools could not make the 2.88 MB image";
    const DosResult result =
        run_in_dosbox(checker_run({'A', image, "-t floppy", true},
                                  {"DISKCHEK.EXE build kordisk1 > Y:\\BUILD.TXT", RUN_CHECKER}));
    ASSERT_TRUE(result.finished) << result.log;
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(kit_test::verdicts(result.output), all("OK"))
        << result.y_files.at("BUILD.TXT") << result.output;

    const kt_test::ProcessResult rebuilt =
        kt_test::outside_tool("mcopy", {"-i", image.string(), "::DISKCHEK.EXE", "-"});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_TRUE(rebuilt.out == kit_test::read_file(DemoDrives::demo() / "disk1" / "DISKCHEK.EXE"))
        << "the table DISKCHEK.EXE built differs from the one mkdisks wrote";
}

}  // namespace
}  // namespace dosbox_test
