// The checker on the demo's disk 1, started there without arguments: it
// checks the disk against the table mkdisks had it build.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"

#ifdef KT_DEMO_DIR

namespace kit_test {
namespace {

// Both tests run the checker on a copy of disk 1 and compare its parsed verdicts with a map built
// from these paths. The maps are compared whole, so a missing or additional path fails a test just
// as a wrong verdict does.
const std::vector<std::string> DISK1_PATHS{"A:\\INSTALL.EXE", "A:\\KORVAL.0", "A:\\KORVAL.1",
                                           "A:\\README.TXT"};

TEST(KitDiskcheck, FindsTheFourFilesOfTheDemoDisk1Intact) {
    const DemoDrives drives(false);
    const kt_test::ProcessResult result = run_checker(drives.a());
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Checking CheckSums for \"kordisk1\"."), std::string::npos) << result.out;
    std::map<std::string, std::string> expected;
    for (const std::string& path : DISK1_PATHS) expected[path] = "OK";
    EXPECT_EQ(verdicts(result.out), expected) << result.out;
}

TEST(KitDiskcheck, ReportsTheFileWithAChangedByte) {
    const DemoDrives drives(false);
    std::string korval1 = read_file(drives.a() / "KORVAL.1");
    ASSERT_FALSE(korval1.empty());
    // Flipping the lowest bit always changes the byte and keeps the file's size, so only the
    // contents differ. The emptiness check above matters because size / 2 would index the
    // terminator of an empty string.
    korval1[korval1.size() / 2] ^= 0x01;
    write_file(drives.a() / "KORVAL.1", korval1);

    const kt_test::ProcessResult result = run_checker(drives.a());
    ASSERT_TRUE(result.exited) << result.err;
    // A mismatch is expected in the verdict text only; the exit code stays 0, unlike mkdisks
    // verify, which ends with 1.
    EXPECT_EQ(result.status, 0);
    std::map<std::string, std::string> expected;
    for (const std::string& path : DISK1_PATHS) expected[path] = "OK";
    // Must follow the loop, which would otherwise set this entry back to OK.
    expected["A:\\KORVAL.1"] = "FAIL (Checksums dont match)";
    EXPECT_EQ(verdicts(result.out), expected) << result.out;
}

}  // namespace
}  // namespace kit_test

#endif
