#include "tools/mkdisks/disk_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

namespace fs = std::filesystem;

// The checker's table would list a stray file, so a set is only ever
// written into empty disk folders; the refusal comes before any work.
TEST(WriteDistributionSet, RefusesDiskFoldersThatHoldFiles) {
    const fs::path root = fs::temp_directory_path() / ("kit_disk_set_" + std::to_string(::getpid()));
    fs::create_directories(root / "out" / "disk2");
    std::ofstream(root / "install") << "program";
    std::ofstream(root / "out" / "disk2" / "OLD.TXT") << "left over";

    const SetInputs inputs{{'M', 'Z'}, {'r'}, {0, 0, 0, 0}, root / "install", root / "no-such-checker"};
    try {
        write_distribution_set(inputs, root / "out", FLOPPY_1440);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("disk2 exists and is not an empty folder"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(fs::exists(root / "out" / "disk1"));
    EXPECT_TRUE(fs::exists(root / "out" / "disk2" / "OLD.TXT"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace mkdisks
