// Device names typed as the destination directory, and names DOS refuses
// as well (a character names cannot hold, blanks alone): DOS can make no
// directory of that name, so the installer asks again and no host folder
// appears that DOS could never reach. DOSBox makes every one of them.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

TEST(InstallDeviceNames, AreRefusedAsDirectoriesAndLeaveNoFolder) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    const DemoDrives drives(true);
    const kt_test::ProcessResult result =
        run_install(drives, "cncon\nnul\naux\nprn\ncom1\ncon.dir\nlpt1.dir\n\\clock$\na+b\n   \ngames\n\n",
                    drives.dosdrives());

    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string refused = "\r\n\r\n  ERROR: Can't make that directory.\r\n\n\a";
    for (const char* typed :
         {"CON", "NUL", "AUX", "PRN", "COM1", "CON.DIR", "LPT1.DIR", "\\CLOCK$", "A+B", "   "}) {
        EXPECT_NE(result.out.find(std::string("Enter directory for game: ") + typed + refused),
                  std::string::npos)
            << typed;
    }
    EXPECT_EQ(file_names(drives.c()), std::vector<std::string>{"GAMES"});
}

}  // namespace
}  // namespace kit_test
