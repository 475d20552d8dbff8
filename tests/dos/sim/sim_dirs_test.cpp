// Drives and directories of the simulated PC: chdir and mkdir answers as
// DOS gives them, current directory text, drive selection, free space.
#include <gtest/gtest.h>

#include <string>

#include "dos/sim/sim_machine.h"

namespace {

using dos::SimMachine;

struct DirCase {
    const char* path;
    bool carry;
    std::uint16_t error;
    const char* dir_after;  // C's current directory afterwards
};

TEST(SimDirs, ChangeDir) {
    const DirCase cases[] = {
        {"", true, dos::ERROR_FILE_NOT_FOUND, "\\GAME"},
        {"\\", false, 0, "\\"},
        {"C:", false, 0, "\\GAME"},
        {"C:\\", false, 0, "\\"},
        {"\\SUB\\", false, 0, "\\SUB"},
        {"\\SUB  ", false, 0, "\\SUB"},
        {"sub\\deep", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
        {"..\\sub\\deep", false, 0, "\\SUB\\DEEP"},
        {"..", false, 0, "\\"},
        {"..\\..", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
        {"\\NOPE", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
        {"\\FILE.TXT", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
        {"Q:\\", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
        {"\\S?B", true, dos::ERROR_PATH_NOT_FOUND, "\\GAME"},
    };
    for (const auto& c : cases) {
        SimMachine machine;
        machine.add_dir("C:\\SUB\\DEEP");
        machine.add_dir("C:\\GAME");
        machine.add_file("C:\\FILE.TXT", "");
        machine.set_current('C', "\\GAME");
        const dos::Result got = machine.change_dir(c.path);
        EXPECT_EQ(got.carry, c.carry) << '"' << c.path << '"';
        if (c.carry) {
            EXPECT_EQ(got.value, c.error) << '"' << c.path << '"';
        }
        EXPECT_EQ(machine.current_dir_of('C'), c.dir_after) << '"' << c.path << '"';
    }
}

TEST(SimDirs, ChangeDirOnAnotherDriveKeepsTheCurrentDrive) {
    SimMachine machine;
    machine.add_drive('D');
    machine.add_dir("D:\\WORK");
    ASSERT_TRUE(machine.change_dir("D:\\WORK").ok());
    EXPECT_EQ(machine.current_drive_letter(), 'C');
    EXPECT_EQ(machine.current_dir_of('D'), "\\WORK");
}

TEST(SimDirs, MakeDir) {
    const DirCase cases[] = {
        {"C:", true, dos::ERROR_ACCESS_DENIED, nullptr},
        {"C:\\", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"\\", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\SUB", true, dos::ERROR_ACCESS_DENIED, nullptr},
        {"C:\\FILE.TXT", true, dos::ERROR_ACCESS_DENIED, nullptr},
        {"C:\\NOPE\\DEEP", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\NEWDIR\\", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\BAD*NAME", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\A|B", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"Q:\\NEW", true, dos::ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\newdir", false, 0, "C:\\NEWDIR"},
        {"sub\\korval", false, 0, "C:\\SUB\\KORVAL"},
        {"C:\\SUB\\NEW  ", false, 0, "C:\\SUB\\NEW"},
    };
    for (const auto& c : cases) {
        SimMachine machine;
        machine.add_dir("C:\\SUB");
        machine.add_file("C:\\FILE.TXT", "");
        const dos::Result got = machine.make_dir(c.path);
        EXPECT_EQ(got.carry, c.carry) << '"' << c.path << '"';
        if (c.carry) {
            EXPECT_EQ(got.value, c.error) << '"' << c.path << '"';
        }
        if (c.dir_after) {
            EXPECT_TRUE(machine.is_dir(c.dir_after)) << c.dir_after;
        }
    }
}

TEST(SimDirs, CurrentDirText) {
    SimMachine machine;
    machine.add_floppy('A', 1);
    machine.add_dir("C:\\GAMES\\KORVAL");
    machine.set_current('C', "\\games\\korval");
    std::array<char, 64> text;
    text.fill('#');

    ASSERT_TRUE(machine.current_dir(0, text).ok());
    EXPECT_STREQ(text.data(), "GAMES\\KORVAL");
    ASSERT_TRUE(machine.current_dir(1, text).ok());
    EXPECT_STREQ(text.data(), "");
    const dos::Result unknown = machine.current_dir(2, text);  // B:
    EXPECT_TRUE(unknown.carry);
    EXPECT_EQ(unknown.value, dos::ERROR_INVALID_DRIVE);
}

TEST(SimDirs, SelectDiskChangesOnlyToKnownDrives) {
    SimMachine machine;
    machine.add_drive('E');
    EXPECT_EQ(machine.select_disk(4), 26);
    EXPECT_EQ(machine.current_disk(), 4);
    EXPECT_EQ(machine.select_disk(3), 26);  // D: does not exist
    EXPECT_EQ(machine.current_disk(), 4);
    EXPECT_EQ(machine.select_disk(200), 26);
    EXPECT_EQ(machine.current_drive_letter(), 'E');
}

TEST(SimDirs, FreeSpaceOfKnownAndUnknownDrives) {
    SimMachine machine;
    machine.add_drive('D', {4, 100, 512, 2000});
    machine.set_free_space('C', {8, 1024, 512, 4096});

    const dos::FreeSpace c = machine.free_space(0);
    EXPECT_EQ(
        std::vector<int>({c.sectors_per_cluster, c.free_clusters, c.bytes_per_sector, c.total_clusters}),
        std::vector<int>({8, 1024, 512, 4096}));
    EXPECT_EQ(machine.free_space(4).free_clusters, 100);
    const dos::FreeSpace unknown = machine.free_space(5);
    EXPECT_EQ(std::vector<int>({unknown.sectors_per_cluster, unknown.free_clusters, unknown.bytes_per_sector,
                                unknown.total_clusters}),
              std::vector<int>({0xFFFF, 0, 0, 0}));
}

}  // namespace
