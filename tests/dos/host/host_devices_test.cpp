// Device names on the host: CON is the console, and host entries under
// device names are out of DOS's reach.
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

TEST(HostDevices, ConWritesToTheConsole) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "c");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    {
        HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog", {}, HostStreams{0, out[1]});
        const Result con = m.create("C:\\CON.TXT", 0);
        ASSERT_TRUE(con.ok());
        const std::array<std::uint8_t, 3> text = {'h', 'i', '\n'};
        EXPECT_EQ(m.write(con.value, text).value, 3);
        EXPECT_TRUE(m.close(con.value).ok());
    }
    ::close(out[1]);
    std::array<char, 16> got{};
    EXPECT_EQ(::read(out[0], got.data(), got.size()), 3);
    ::close(out[0]);
    EXPECT_EQ(std::string(got.data()), "hi\n");
    EXPECT_TRUE(std::filesystem::is_empty(temp / "c"));
}

TEST(HostDevices, HostEntriesUnderDeviceNamesAreNotSeen) {
    ScratchFolder temp;
    testing::write_file(temp / "c/con.txt", "a host file");
    testing::write_file(temp / "c/NUL/INSIDE.TXT", "in a host folder");
    HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");

    FindData dta{};
    EXPECT_EQ(m.find_first("C:\\*.*", 0x16, dta).value, ERROR_NO_MORE_FILES);
    EXPECT_EQ(m.open("C:\\NUL\\INSIDE.TXT", OPEN_READ).value, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(m.change_dir("C:\\NUL").value, ERROR_PATH_NOT_FOUND);
    const Result con = m.create("C:\\CON.TXT", 0);  // the console, not the host file
    ASSERT_TRUE(con.ok());
    m.close(con.value);
    EXPECT_EQ(testing::read_file(temp / "c/con.txt"), "a host file");
}

}  // namespace
}  // namespace dos
