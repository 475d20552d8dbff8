// A program outside every drive is reported in the current directory of
// the current drive: there, and only there, its own name and that name
// with another extension reach its host folder, on every disk of the drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

using testing::ScratchFolder;

// The bytes of a DOS file, or "error N" when it does not open.
std::string contents(HostMachine& m, const char* path) {
    const Result opened = m.open(path, OPEN_READ);
    if (!opened.ok()) return "error " + std::to_string(opened.value);
    std::array<std::uint8_t, 64> bytes{};
    const Result got = m.read(opened.value, bytes);
    m.close(opened.value);
    return {bytes.begin(), bytes.begin() + got.value};
}

class HostProgramFile : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_file(temp_ / "bin/diskcheck", "CHECKER");
        testing::write_file(temp_ / "c1/DISKCHEC", "ROOT OF C");
        testing::write_file(temp_ / "c1/SUB/OTHER", "OTHER");
        testing::write_file(temp_ / "c2/SUB/TWO.TXT", "ON DISK 2");
        testing::write_file(temp_ / "d/SUB/DISKCHEC", "ON D");
    }

    [[nodiscard]] DriveMap map(bool write_protected = false) const {
        return {{'C', temp_ / "c1", write_protected, {temp_ / "c1", temp_ / "c2"}}, {'D', temp_ / "d"}};
    }

    ScratchFolder temp_;
};

TEST_F(HostProgramFile, OnlyItsReportedDirectoryReachesIt) {
    HostMachine m(map(), temp_ / "c1/SUB", temp_ / "bin/diskcheck");
    ASSERT_FALSE(m.program_in_drive());
    const std::span<const std::uint8_t> env = m.environment_block();
    EXPECT_EQ(std::string(env.begin() + 3, env.end() - 1), "C:\\SUB\\DISKCHECK");

    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\SUB\\DISKCHECK", "CHECKER"},
        {"diskcheck", "CHECKER"},                    // relative, in any letter case
        {"C:\\SUB\\..\\SUB\\DISKCHECK", "CHECKER"},  // the same directory by another way
        {"C:\\DISKCHECK", "ROOT OF C"},              // another directory: the drive's own file
        {"D:\\SUB\\DISKCHECK", "ON D"},              // another drive
        {"C:\\SUB\\OTHER", "OTHER"},                 // other names go to the disk
        {"C:\\SUB\\DISKCHECK.BAK", "error 2"},       // a copy that is not there
    };
    for (const Case& c : cases) EXPECT_EQ(contents(m, c.path), c.expected) << c.path;

    // A search never lists it.
    FindData dta{};
    ASSERT_TRUE(m.find_first("C:\\SUB\\*.*", 0, dta).ok());
    EXPECT_STREQ(dta.name, "OTHER");
    EXPECT_EQ(m.find_next(dta).value, ERROR_NO_MORE_FILES);
    EXPECT_EQ(m.make_dir("C:\\SUB\\DISKCHECK.NEW").value, ERROR_ACCESS_DENIED);
}

// The disk it is reported on may be changed; the program stays reachable.
TEST_F(HostProgramFile, StaysOnEveryDiskOfTheDrive) {
    const int quiet = ::open("/dev/null", O_WRONLY);  // the notice of the change
    HostMachine m(map(), temp_ / "c1/SUB", temp_ / "bin/diskcheck", {}, HostStreams{0, 1, quiet});
    // Disk 2 goes in, and stays while a file of it is open.
    const Result two = m.open("C:\\SUB\\TWO.TXT", OPEN_READ);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(contents(m, "C:\\SUB\\DISKCHECK"), "CHECKER");
    EXPECT_EQ(contents(m, "C:\\SUB\\OTHER"), "error 2");
    ASSERT_TRUE(m.close(two.value).ok());

    const Result copy = m.create("C:\\SUB\\DISKCHECK.$$$", 0);
    ASSERT_TRUE(copy.ok());
    ASSERT_TRUE(m.close(copy.value).ok());
    EXPECT_TRUE(std::filesystem::exists(temp_ / "bin/diskcheck.$$$"));
    ASSERT_TRUE(m.delete_file("C:\\SUB\\DISKCHECK.$$$").ok());
    EXPECT_FALSE(std::filesystem::exists(temp_ / "bin/diskcheck.$$$"));
    ::close(quiet);
}

TEST_F(HostProgramFile, TheDrivesTabProtectsIt) {
    HostMachine m(map(true), temp_ / "c1/SUB", temp_ / "bin/diskcheck");
    EXPECT_EQ(contents(m, "DISKCHECK"), "CHECKER");
    EXPECT_EQ(m.create("DISKCHECK.$$$", 0).value, ERROR_FAIL_ON_INT24);
    EXPECT_EQ(m.delete_file("DISKCHECK").value, ERROR_FAIL_ON_INT24);
    EXPECT_FALSE(m.rename("DISKCHECK", "OTHER").ok());
    EXPECT_EQ(testing::read_file(temp_ / "bin/diskcheck"), "CHECKER");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "bin/diskcheck.$$$"));
}

}  // namespace
}  // namespace dos
