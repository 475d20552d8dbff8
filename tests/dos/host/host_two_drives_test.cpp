#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/files.h"

namespace dos {
namespace {

using kt_test::bytes_of;

// What a whole installation does to two drives, through the interface only.
TEST(HostTwoDrives, CreatesWritesListsAndReadsBack) {
    testing::ScratchFolder temp;
    std::filesystem::create_directories(temp / "floppy");
    std::filesystem::create_directories(temp / "hd");
    testing::write_file(temp / "floppy/readme.txt", "Read me.\r\n");
    HostMachine m(DriveMap{{'A', temp / "floppy"}, {'C', temp / "hd"}}, temp / "floppy",
                  temp / "floppy/install.exe");
    ASSERT_EQ(m.current_disk(), 0);

    // From A: to a new folder on C:.
    ASSERT_TRUE(m.make_dir("C:\\KORVAL").ok());
    m.select_disk(2);
    ASSERT_TRUE(m.change_dir("\\KORVAL").ok());
    m.select_disk(0);
    const Result source = m.open("README.TXT", OPEN_READ_WRITE);
    ASSERT_TRUE(source.ok());
    EXPECT_GE(source.value, 5);
    const Result dest = m.create("C:README.TXT", 0);  // C:'s current folder
    ASSERT_TRUE(dest.ok());
    EXPECT_NE(dest.value, source.value);
    std::array<std::uint8_t, 64> block{};
    const Result got = m.read(source.value, block);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.value, 10);
    EXPECT_EQ(m.write(dest.value, std::span(block).first(got.value)).value, 10);
    EXPECT_EQ(m.read(source.value, block).value, 0);
    EXPECT_TRUE(m.write(dest.value, {}).ok());  // the empty last block changes nothing
    ASSERT_TRUE(m.close(source.value).ok());
    ASSERT_TRUE(m.close(dest.value).ok());
    EXPECT_EQ(m.close(dest.value).value, ERROR_INVALID_HANDLE);

    // Appending through a handle kept open, and a seek back.
    const Result dat = m.create("C:\\KORVAL\\korval.dat", 0);
    ASSERT_TRUE(dat.ok());
    m.write(dat.value, bytes_of("part one,"));
    m.write(dat.value, bytes_of("part two"));
    EXPECT_EQ(m.seek(dat.value, SEEK_FROM_START, 5).position, 5u);
    std::array<std::uint8_t, 3> word{};
    ASSERT_EQ(m.read(dat.value, word).value, 3);
    EXPECT_EQ(std::string(word.begin(), word.end()), "one");
    EXPECT_EQ(m.seek(dat.value, SEEK_FROM_END, 0).position, 17u);
    m.close(dat.value);

    // The listing of C:\KORVAL.
    std::vector<std::string> names;
    FindData dta{};
    for (Result r = m.find_first("C:\\KORVAL\\*.*", 0x16, dta); r.ok(); r = m.find_next(dta)) {
        names.emplace_back(dta.name);
        if (names.back() == "KORVAL.DAT") {
            EXPECT_EQ(dta.size, 17u);
        }
        if (names.back() == "README.TXT") {
            EXPECT_EQ(dta.attributes & ATTR_DIRECTORY, 0);
        }
    }
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    EXPECT_EQ(std::set<std::string>(names.begin() + 2, names.end()),
              (std::set<std::string>{"README.TXT", "KORVAL.DAT"}));

    // On the host, under the names DOS gave them.
    EXPECT_EQ(testing::read_file(temp / "hd/KORVAL/README.TXT"), "Read me.\r\n");
    EXPECT_EQ(testing::read_file(temp / "hd/KORVAL/KORVAL.DAT"), "part one,part two");

    std::array<char, 64> dir{};
    ASSERT_TRUE(m.current_dir(3, dir).ok());
    EXPECT_STREQ(dir.data(), "KORVAL");
    ASSERT_TRUE(m.current_dir(1, dir).ok());
    EXPECT_STREQ(dir.data(), "");
    EXPECT_EQ(m.current_dir(2, dir).value, ERROR_INVALID_DRIVE);
    EXPECT_EQ(m.rename("A:\\README.TXT", "C:\\X.TXT").value, ERROR_NOT_SAME_DEVICE);
}

TEST(HostMachineInfo, AnswersAsDos5OnAn80386WithAVga) {
    testing::ScratchFolder temp;
    HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog");
    EXPECT_EQ(m.dos_version(), 0x0005);
    EXPECT_EQ(m.get_video_mode(), 3);
    m.set_video_mode(2);
    EXPECT_EQ(m.get_video_mode(), 2);

    std::array<std::uint8_t, 3> probe = {0x78, 0x56, 0x00};
    m.read_dac_block(0, 1, probe);
    EXPECT_NE(probe[0], 0x78);
    std::array<std::uint8_t, 768> all{};
    all.fill(0xFF);
    m.read_dac_block(0, 256, all);
    for (std::uint8_t v : all) EXPECT_LE(v, 63);

    // The processor check: neither the 8086's bits 12..15 stuck at 1 nor
    // the 80286's stuck at 0.
    EXPECT_EQ(m.flags_round_trip(0x0000) & 0xF000, 0x0000);
    EXPECT_EQ(m.flags_round_trip(0xF000) & 0xF000, 0x7000);
    EXPECT_EQ(m.flags_round_trip(0x0000) & 0x0002, 0x0002);
    EXPECT_EQ(m.select_disk(2), 5);  // LASTDRIVE=E
}

}  // namespace
}  // namespace dos
