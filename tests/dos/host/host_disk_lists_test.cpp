// A drive with a list of disks changes them as a user would, and says so
// beside the screen, on the machine's error stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/drives/drive_table.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

using host::DriveTable;
using testing::ScratchFolder;

class HostDiskLists : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* disk : {"a1", "a2", "a3"}) std::filesystem::create_directories(temp_ / disk);
        testing::write_file(temp_ / "a1/SUB/ONE.TXT", "1");
        testing::write_file(temp_ / "a3/SUB/THREE.TXT", "3");
        std::filesystem::create_directories(temp_ / "c");
    }

    [[nodiscard]] DriveMap map() const {
        return {{'A', temp_ / "a1", false, {temp_ / "a1", temp_ / "a2", temp_ / "a3"}}, {'C', temp_ / "c"}};
    }

    // The notices' lines, in order.
    [[nodiscard]] host::Notice record() {
        return [this](const std::string&, const std::string& line) { told_.push_back(line); };
    }

    [[nodiscard]] static std::string in_drive(const DriveTable& drives, int drive) {
        return drives.drive(drive)->disk().host_path().filename().string();
    }

    ScratchFolder temp_;
    std::vector<std::string> told_;
};

TEST_F(HostDiskLists, TheNextDiskThatHoldsItGoesIn) {
    DriveTable drives(map(), temp_ / "a1/SUB", record());
    ASSERT_EQ(drives.current(), 0);
    const auto holds = [](const char* name) {
        return [name](host::Disk& disk) { return disk.find({.dirs = {"SUB"}, .name = name}).exists; };
    };

    EXPECT_TRUE(drives.change_disk_for(0, holds("THREE.TXT")));  // a2 lacks it: past it
    EXPECT_EQ(in_drive(drives, 0), "a3");
    EXPECT_EQ(drives.drive(0)->current_dir, "SUB");
    EXPECT_TRUE(drives.change_disk_for(0, holds("ONE.TXT")));  // round to the first
    EXPECT_EQ(in_drive(drives, 0), "a1");
    EXPECT_FALSE(drives.change_disk_for(0, holds("NONE.TXT")));
    EXPECT_FALSE(drives.change_disk_for(2, holds("ONE.TXT")));  // one disk: nothing to change
    EXPECT_EQ(in_drive(drives, 0), "a1");
    EXPECT_EQ(told_, (std::vector<std::string>{"Drive A: now holds a3", "Drive A: now holds a1"}));
}

TEST_F(HostDiskLists, ByHandEveryListMovesOnAndADiskWithoutTheDirectoryIsAtItsRoot) {
    DriveTable drives(map(), temp_ / "a1/SUB", record());
    drives.change_disks_by_hand();
    EXPECT_EQ(in_drive(drives, 0), "a2");
    EXPECT_EQ(drives.drive(0)->current_dir, "");
    EXPECT_EQ(in_drive(drives, 2), "c");
    drives.change_disks_by_hand();
    drives.change_disks_by_hand();
    EXPECT_EQ(in_drive(drives, 0), "a1");
    EXPECT_EQ(told_, (std::vector<std::string>{"Drive A: now holds a2", "Drive A: now holds a3",
                                               "Drive A: now holds a1"}));
}

// Handle 2 and the notices go to the error stream given, not to the
// process's own descriptor 2; a redirected stream gets whole lines.
TEST_F(HostDiskLists, NoticesAndHandleTwoGoToTheErrorStream) {
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    {
        HostMachine m(map(), temp_ / "c", temp_ / "prog", {}, HostStreams{0, 1, err[1]});
        const std::array<std::uint8_t, 4> text = {'o', 'o', 'p', 's'};
        EXPECT_EQ(m.write(HANDLE_STDERR, text).value, 4);
        const Result three = m.open("A:\\SUB\\THREE.TXT", OPEN_READ);
        ASSERT_TRUE(three.ok());
        m.close(three.value);
        EXPECT_EQ(m.open("A:\\SUB\\MISSING.TXT", OPEN_READ).value, ERROR_FILE_NOT_FOUND);
    }
    ::close(err[1]);
    const std::string got = testing::read_to_end(err[0]);
    ::close(err[0]);
    EXPECT_EQ(got, "oopsDrive A: now holds a3\n");
}

}  // namespace
}  // namespace dos
