// Faults on demand and full disks in the simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "dos/sim/sim_machine.h"
#include "tests/support/files.h"

namespace {

using dos::Op;
using dos::SimMachine;
using kt_test::bytes_of;

TEST(SimFaults, NthCallCountedFromNowFailsOnce) {
    SimMachine machine;
    machine.add_file("C:\\A.TXT", "a");
    ASSERT_TRUE(machine.open("A.TXT", 0).ok());
    machine.fail_nth(Op::Open, 2, dos::ERROR_TOO_MANY_OPEN_FILES);

    EXPECT_TRUE(machine.open("A.TXT", 0).ok());
    const dos::Result failed = machine.open("A.TXT", 0);
    EXPECT_TRUE(failed.carry);
    EXPECT_EQ(failed.value, dos::ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_TRUE(machine.open("A.TXT", 0).ok());
    EXPECT_EQ(machine.calls(Op::Open), 4);
    EXPECT_EQ(machine.open_handle_count(), 3u);
}

TEST(SimFaults, EveryOperationCanFail) {
    const Op ops[] = {Op::Create, Op::Open, Op::Read, Op::Write, Op::Close, Op::Seek};
    for (const Op op : ops) {
        SimMachine machine;
        machine.add_file("C:\\A.TXT", "abc");
        const std::uint16_t handle = machine.open("A.TXT", 2).value;
        machine.fail_nth(op, 1, dos::ERROR_ACCESS_DENIED);
        std::uint8_t buffer[3];
        bool carry = false;
        switch (op) {
            case Op::Create:
                carry = machine.create("B.TXT", 0).carry;
                break;
            case Op::Open:
                carry = machine.open("A.TXT", 0).carry;
                break;
            case Op::Read:
                carry = machine.read(handle, buffer).carry;
                break;
            case Op::Write:
                carry = machine.write(handle, bytes_of("x")).carry;
                break;
            case Op::Close:
                carry = machine.close(handle).carry;
                break;
            case Op::Seek:
                carry = machine.seek(handle, 0, 0).carry;
                break;
        }
        EXPECT_TRUE(carry) << static_cast<int>(op);
        EXPECT_EQ(machine.file_text("C:\\A.TXT"), "abc") << static_cast<int>(op);
        EXPECT_FALSE(machine.exists("C:\\B.TXT"));
    }
}

TEST(SimFaults, ConsoleWritesNeitherCountNorFail) {
    SimMachine machine;
    const std::uint16_t handle = machine.create("C:\\OUT.TXT", 0).value;
    machine.fail_nth(Op::Write, 1);
    EXPECT_TRUE(machine.write(dos::HANDLE_STDOUT, bytes_of("screen")).ok());
    EXPECT_EQ(machine.calls(Op::Write), 0);
    EXPECT_TRUE(machine.write(handle, bytes_of("file")).carry);
    EXPECT_EQ(machine.console(), "screen");
}

TEST(SimFaults, FullDiskGivesShortWritesWithoutCarry) {
    SimMachine machine;
    machine.add_drive('D');
    machine.fill_disk_after('D', 5);
    const std::uint16_t on_d = machine.create("D:\\BIG.DAT", 0).value;
    const std::uint16_t on_c = machine.create("C:\\BIG.DAT", 0).value;

    const dos::Result first = machine.write(on_d, bytes_of("abc"));
    const dos::Result second = machine.write(on_d, bytes_of("defg"));
    const dos::Result third = machine.write(on_d, bytes_of("h"));
    EXPECT_EQ(
        std::vector<int>({first.carry, first.value, second.carry, second.value, third.carry, third.value}),
        std::vector<int>({0, 3, 0, 2, 0, 0}));
    EXPECT_EQ(machine.file_text("D:\\BIG.DAT"), "abcde");
    EXPECT_EQ(machine.write(on_c, bytes_of("other drive")).value, 11);
}

}  // namespace
