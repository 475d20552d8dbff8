// Key script, floppy media, console log and program end of the simulated PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/sim/sim_machine.h"
#include "tests/support/files.h"

namespace {

using dos::ProgramEnd;
using dos::SimMachine;
using kt_test::bytes_of;

TEST(SimKeys, ScriptRunningOutIsABreak) {
    SimMachine machine;
    machine.push_keys("y\r");
    machine.write(dos::HANDLE_STDOUT, bytes_of("Sure? "));
    EXPECT_EQ(machine.read_char_no_echo(), 'y');
    EXPECT_EQ(machine.read_char_no_echo(), '\r');
    try {
        machine.read_char_no_echo();
        FAIL() << "no break";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 130);
        EXPECT_TRUE(end.by_break);
    }
    EXPECT_EQ(machine.console_writes(), std::vector<std::string>({"Sure? ", "^C\r\n"}));
}

TEST(SimKeys, DiskChangesHappenWhenTheScriptReachesThem) {
    SimMachine machine;
    machine.add_floppy('A', 2);
    machine.add_file("A:\\KORVAL.1", "one", 0, 0);
    machine.add_file("A:\\KORVAL.2", "two", 0, 1);
    machine.push_keys("x");
    machine.push_disk_change('A', 1);
    machine.push_keys("y");

    EXPECT_TRUE(machine.exists("A:\\KORVAL.1"));
    EXPECT_EQ(machine.read_char_no_echo(), 'x');
    EXPECT_TRUE(machine.exists("A:\\KORVAL.1"));
    EXPECT_EQ(machine.read_char_no_echo(), 'y');
    EXPECT_FALSE(machine.exists("A:\\KORVAL.1"));
    EXPECT_EQ(machine.file_text("A:\\KORVAL.2"), "two");

    machine.insert_disk('A', 0);
    EXPECT_EQ(machine.open("A:\\KORVAL.2", 0).value, dos::ERROR_FILE_NOT_FOUND);
}

TEST(SimKeys, ConsoleLogsEachWriteWholeEvenEmptyOnes) {
    SimMachine machine;
    EXPECT_EQ(machine.write(dos::HANDLE_STDOUT, bytes_of("ab\r\n")).value, 4);
    EXPECT_EQ(machine.write(dos::HANDLE_STDOUT, {}).value, 0);
    EXPECT_EQ(machine.write(dos::HANDLE_STDOUT, bytes_of(std::string_view("\0\xFE", 2))).value, 2);
    EXPECT_EQ(machine.console_writes(), std::vector<std::string>({"ab\r\n", "", std::string("\0\xFE", 2)}));
    EXPECT_EQ(machine.console(), std::string("ab\r\n\0\xFE", 6));
}

TEST(SimKeys, TerminateEndsWithTheCode) {
    SimMachine machine;
    try {
        machine.terminate(3);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 3);
        EXPECT_FALSE(end.by_break);
        return;
    }
    FAIL() << "terminate returned";
}

}  // namespace
