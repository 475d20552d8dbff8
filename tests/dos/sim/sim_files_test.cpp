// File services of the simulated PC: names as DOS takes them, handles,
// lengths, delete and rename.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/sim/sim_machine.h"
#include "tests/support/files.h"
#include "tests/support/machine_files.h"

namespace {

using dos::SimMachine;

using kt_test::bytes_of;

// Small pieces, so that a read cut short shows.
std::string read_all(SimMachine& machine, std::uint16_t handle) {
    return kt_test::read_all(machine, handle, 7);
}

struct OpenCase {
    const char* path;
    std::uint8_t mode;
    bool carry;
    std::uint16_t value;  // error when carry, else ignored
};

TEST(SimFiles, OpenFollowsDosNameRules) {
    const OpenCase cases[] = {
        {"C:\\SRC\\KORVAL.0", 0, false, 0},
        {"C:\\SRC\\KORVAL.0  ", 0, false, 0},
        {"C:\\SRC\\KORVAL.0  ", 2, false, 0},
        {"C:\\SRC\\KORVAL  .0", 0, false, 0},
        {"c:\\src\\korval.0", 0, false, 0},
        {"\\SRC\\KORVAL.0", 0, false, 0},
        {"C:\\SRC\\..\\SRC\\.\\KORVAL.0", 0, false, 0},
        {"C:\\SRC\\..\\..\\SRC\\KORVAL.0", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"C:\\SRC\\KORVAL.0 X", 0, true, dos::ERROR_FILE_NOT_FOUND},
        {"C:\\SRC\\KORVAL.1", 0, true, dos::ERROR_FILE_NOT_FOUND},
        {"C:\\SRC\\KORVALXXX.0", 0, true, dos::ERROR_FILE_NOT_FOUND},
        {"C:\\SRC\\KORVAL.0;1", 0, true, dos::ERROR_FILE_NOT_FOUND},
        {"C:\\SRC\\KORVAL.*", 0, true, dos::ERROR_FILE_NOT_FOUND},
        {"C:\\NOPE\\KORVAL.0", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"C:\\SR?\\KORVAL.0", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"Q:\\KORVAL.0", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"C:\\SRC", 0, true, dos::ERROR_ACCESS_DENIED},
        {"C:\\SRC\\RO.TXT", 0, false, 0},
        {"C:\\SRC\\RO.TXT", 1, true, dos::ERROR_ACCESS_DENIED},
        {"C:\\SRC\\RO.TXT", 2, true, dos::ERROR_ACCESS_DENIED},
        {"C:\\SRC\\KORVAL.0", 3, true, dos::ERROR_INVALID_ACCESS},
    };
    for (const auto& c : cases) {
        SimMachine machine;
        machine.add_file("C:\\SRC\\KORVAL.0", "korval");
        machine.add_file("C:\\SRC\\RO.TXT", "ro", dos::ATTR_READ_ONLY);
        const dos::Result got = machine.open(c.path, c.mode);
        EXPECT_EQ(got.carry, c.carry) << c.path << " mode " << int{c.mode};
        if (c.carry) {
            EXPECT_EQ(got.value, c.value) << c.path;
        } else {
            EXPECT_EQ(got.value, 5) << c.path;
        }
    }
}

TEST(SimFiles, RelativeNamesUseEachDrivesCurrentDirectory) {
    SimMachine machine;
    machine.add_drive('D');
    machine.add_file("C:\\GAME\\A.TXT", "c-side");
    machine.add_file("D:\\WORK\\A.TXT", "d-side");
    machine.set_current('D', "\\WORK");
    machine.set_current('C', "\\GAME");

    const dos::Result on_c = machine.open("A.TXT", 0);
    const dos::Result on_d = machine.open("D:A.TXT", 0);
    ASSERT_TRUE(on_c.ok());
    ASSERT_TRUE(on_d.ok());
    EXPECT_EQ(read_all(machine, on_c.value), "c-side");
    EXPECT_EQ(read_all(machine, on_d.value), "d-side");
}

TEST(SimFiles, CreateStoresUpperCaseNamesAndTruncates) {
    SimMachine machine;
    machine.add_file("C:\\OLD.TXT", "old contents");
    const dos::Result fresh = machine.create("newd.txt", 0);
    const dos::Result blanks = machine.create("NEWA.0  ", 0);
    const dos::Result again = machine.create("C:\\old.txt", 0);
    ASSERT_TRUE(fresh.ok() && blanks.ok() && again.ok());
    EXPECT_EQ(std::vector<std::uint16_t>({fresh.value, blanks.value, again.value}),
              std::vector<std::uint16_t>({5, 6, 7}));
    EXPECT_TRUE(machine.exists("C:\\NEWD.TXT"));
    EXPECT_TRUE(machine.exists("C:\\NEWA.0"));
    EXPECT_EQ(machine.file("C:\\OLD.TXT")->size(), 0u);
}

TEST(SimFiles, CreateRefusals) {
    const OpenCase cases[] = {
        {"C:\\RO.TXT", 0, true, dos::ERROR_ACCESS_DENIED},
        {"C:\\SUB", 0, true, dos::ERROR_ACCESS_DENIED},
        {"C:\\NOPE\\X.TXT", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"C:\\BAD*NAME", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"C:\\X.TXT\\", 0, true, dos::ERROR_PATH_NOT_FOUND},
        {"", 0, true, dos::ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SimMachine machine;
        machine.add_file("C:\\RO.TXT", "keep", dos::ATTR_READ_ONLY);
        machine.add_dir("C:\\SUB");
        const dos::Result got = machine.create(c.path, 0);
        EXPECT_TRUE(got.carry) << c.path;
        EXPECT_EQ(got.value, c.value) << c.path;
        EXPECT_EQ(machine.file_text("C:\\RO.TXT"), "keep");
    }
}

TEST(SimFiles, HandlesKeepTheirOwnPositions) {
    SimMachine machine;
    machine.add_file("C:\\DATA.BIN", "0123456789");
    const std::uint16_t first = machine.open("DATA.BIN", 0).value;
    const std::uint16_t second = machine.open("DATA.BIN", 0).value;
    std::uint8_t buffer[4];
    ASSERT_EQ(machine.read(first, buffer).value, 4);
    EXPECT_EQ(read_all(machine, second), "0123456789");
    EXPECT_EQ(read_all(machine, first), "456789");
    EXPECT_EQ(machine.open_handle_count(), 2u);

    ASSERT_TRUE(machine.close(first).ok());
    EXPECT_FALSE(machine.handle_open(first));
    EXPECT_EQ(machine.close(first).value, dos::ERROR_INVALID_HANDLE);
    EXPECT_EQ(machine.read(first, buffer).value, dos::ERROR_INVALID_HANDLE);
    EXPECT_EQ(machine.seek(99, 0, 0).position, dos::ERROR_INVALID_HANDLE);
    // The lowest free handle is given out again.
    EXPECT_EQ(machine.open("DATA.BIN", 0).value, first);
}

TEST(SimFiles, AccessModesGuardReadAndWrite) {
    SimMachine machine;
    machine.add_file("C:\\F.TXT", "abc");
    const std::uint16_t read_only = machine.open("F.TXT", dos::OPEN_READ).value;
    const std::uint16_t write_only = machine.open("F.TXT", dos::OPEN_WRITE).value;
    std::uint8_t buffer[4];
    EXPECT_EQ(machine.write(read_only, bytes_of("x")).value, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.read(write_only, buffer).value, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.write(write_only, bytes_of("X")).value, 1);
    EXPECT_EQ(machine.file_text("C:\\F.TXT"), "Xbc");
}

TEST(SimFiles, SeekAndZeroByteWriteSetTheLength) {
    SimMachine machine;
    const std::uint16_t handle = machine.create("C:\\F.BIN", 0).value;
    ASSERT_EQ(machine.write(handle, bytes_of("abcdef")).value, 6);

    EXPECT_EQ(machine.seek(handle, dos::SEEK_FROM_START, 3).position, 3u);
    EXPECT_EQ(machine.write(handle, {}).value, 0);
    EXPECT_EQ(machine.file_text("C:\\F.BIN"), "abc");

    EXPECT_EQ(machine.seek(handle, dos::SEEK_FROM_END, 2).position, 5u);
    EXPECT_EQ(machine.write(handle, {}).value, 0);
    EXPECT_EQ(machine.file_text("C:\\F.BIN"), std::string("abc\0\0", 5));

    EXPECT_EQ(machine.seek(handle, dos::SEEK_FROM_CURRENT, -1).position, 4u);
    ASSERT_EQ(machine.write(handle, bytes_of("Z")).value, 1);
    EXPECT_EQ(machine.file_text("C:\\F.BIN"), std::string("abc\0Z", 5));

    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(machine.seek(handle, dos::SEEK_FROM_END, 2).position, 7u);
    ASSERT_EQ(machine.write(handle, bytes_of("!")).value, 1);
    EXPECT_EQ(machine.file_text("C:\\F.BIN"), std::string("abc\0Z\0\0!", 8));

    EXPECT_EQ(machine.seek(handle, 3, 0).position, dos::ERROR_INVALID_FUNCTION);
    // Positions are 32 bits wide.
    EXPECT_EQ(machine.seek(handle, dos::SEEK_FROM_START, 0x12345).position, 0x12345u);
}

TEST(SimFiles, DeleteAndRename) {
    SimMachine machine;
    machine.add_drive('D');
    machine.add_file("C:\\A.TXT", "a");
    machine.add_file("C:\\B.TXT", "b");
    machine.add_file("C:\\RO.TXT", "r", dos::ATTR_READ_ONLY);
    machine.add_dir("C:\\SUB");

    EXPECT_EQ(machine.rename("C:\\A.TXT", "C:\\RO.TXT").value, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.rename("C:\\A.TXT", "D:\\A.TXT").value, dos::ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(machine.rename("C:\\NONE.TXT", "C:\\N.TXT").value, dos::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(machine.rename("C:\\A.TXT", "C:\\NOPE\\A.TXT").value, dos::ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(machine.rename("C:\\A.TXT", "c:\\sub\\moved.txt").ok());
    EXPECT_FALSE(machine.exists("C:\\A.TXT"));
    EXPECT_EQ(machine.file_text("C:\\SUB\\MOVED.TXT"), "a");

    EXPECT_EQ(machine.delete_file("C:\\RO.TXT").value, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.delete_file("C:\\SUB").value, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.delete_file("C:\\NONE.TXT").value, dos::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(machine.delete_file("C:\\NOPE\\B.TXT").value, dos::ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(machine.delete_file("b.txt").ok());
    EXPECT_FALSE(machine.exists("C:\\B.TXT"));
}

TEST(SimFiles, ReadingADeletedFileThroughAnOpenHandleStaysSafe) {
    SimMachine machine;
    machine.add_file("C:\\GONE.TXT", "still here");
    const std::uint16_t handle = machine.open("C:\\GONE.TXT", 0).value;
    ASSERT_TRUE(machine.delete_file("C:\\GONE.TXT").ok());
    EXPECT_EQ(read_all(machine, handle), "still here");
}

}  // namespace
