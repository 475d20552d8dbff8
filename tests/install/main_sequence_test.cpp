/*
 * Runs the whole installer against a simulated DOS machine and checks how each run ends, what was
 * written to the screen and what is left on the drives. Each test queues the keys and disk changes
 * the dialogue will ask for, calls run(), and then inspects the machine. The tests go through the
 * sequence in order: checks, banner, space, copying, unpacking, full success. Exit codes follow
 * that order too: 1 from a failed check, 3 for lack of space, 2 for a file that cannot be opened,
 * 0 at the end.
 */
#include "install/main_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using dos::Op;
using testing::end_of;
using testing::exit_code_of;
using testing::InstallTest;

using namespace dialogue;

// KORVAL.DAT: W = 0, P = 12 at offset 8, then a stream of one block
// without definitions holding a five-byte literal run and the end code.
const std::string DAT = std::string("\0\0\0\0\0\0\0\0\x0C\0\0\0\0\0\x05HELLO\0", 21);
// The cut falls inside the offset field at bytes 8 to 11, so neither part is usable alone. Only 10
// + 11 bytes joined in order give P = 12 and a stream that unpacks.
const std::string KORVAL1 = DAT.substr(0, 10);
const std::string KORVAL2 = DAT.substr(10);

// Starts on C: in mode 0x13, so both the move to A: and the switch to text mode leave a trace.
// KORVAL.2 is on the second disk only (index 1), so a full run needs a disk change.
class MainSequenceTest : public InstallTest {
  protected:
    void SetUp() override {
        machine.add_floppy('A', 2);
        machine.add_dir("A:\\SETUP", 0);
        machine.add_file("A:\\SETUP\\INSTALL.EXE", "MZ", 0, 0);
        machine.add_file("A:\\SETUP\\README.TXT", "Read me.", 0, 0);
        machine.add_file("A:\\SETUP\\KORVAL.0", "MZgame", 0, 0);
        machine.add_file("A:\\SETUP\\KORVAL.1", KORVAL1, 0, 0);
        machine.add_dir("A:\\SETUP", 1);
        machine.add_file("A:\\SETUP\\KORVAL.2", KORVAL2, 0, 1);
        machine.add_drive('C');
        machine.set_current('C');
        machine.set_environment({"TEMP=C:\\TEMP"}, "A:\\SETUP\\INSTALL.EXE");
        machine.set_initial_video_mode(0x13);
    }

    std::optional<dos::ProgramEnd> run() {
        return end_of([&] { run_install(ctx); });
    }
};

TEST_F(MainSequenceTest, FailedCheckEndsBeforeAnythingIsShownOrSwitched) {
    machine.set_cpu(dos::Cpu::I80286);
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 1);
    EXPECT_EQ(machine.console(), NEEDS_386);
    EXPECT_TRUE(machine.video_mode_sets().empty());
    EXPECT_EQ(machine.current_drive_letter(), 'C');
}

// The stored exit code is already 2 when the prompt is reached, so from here on a fatal end counts
// as a file error.
TEST_F(MainSequenceTest, StartUpMovesToTheSourceAndShowsTheBanner) {
    // No keys: the drive prompt's read ends the run as a break would.
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->by_break);
    const auto& writes = machine.console_writes();
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(writes[0] + writes[1] + writes[2] + writes[3], BANNER);
    EXPECT_EQ(writes[3], "\xCD\xBC\r\n");  // 244 bytes go out as 80, 80, 80 and 4
    EXPECT_EQ(text_at(layout.source_dir), "A:\\SETUP");
    EXPECT_EQ(data.byte(layout.exit_code), 2);
    EXPECT_EQ(machine.current_drive_letter(), 'A');
    EXPECT_EQ(machine.current_dir_of('A'), "\\SETUP");
    EXPECT_EQ(machine.video_mode_sets(), (std::vector<std::uint8_t>{2}));  // a break restores nothing
}

TEST_F(MainSequenceTest, TooLittleSpaceEndsWithCodeThreeUnframed) {
    // 8 * 1023 * 512 = 4,190,208 bytes, one 4096-byte cluster short of 4 MiB, so this is the
    // largest space of this cluster size that must still be refused.
    machine.set_free_space('C', {8, 1023, 512, 32768});
    machine.push_keys("c");
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 3);
    EXPECT_EQ(machine.console_writes().back(), NO_SPACE);
    EXPECT_EQ(machine.video_mode_sets(), (std::vector<std::uint8_t>{2, 0x13}));
}

// Enter is pressed at the disk 2 prompt with no disk change queued. KORVAL.1 has been copied by
// then, so KORVAL.DAT stays behind with its first 10 bytes, and the current drive is still A:
// because the move to the destination comes after the copying.
TEST_F(MainSequenceTest, FirstDiskLeftInEndsWithTheSourcePathOfKorval2) {
    machine.push_keys("CY\r");
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
    const std::string console = machine.console();
    EXPECT_TRUE(console.ends_with(framed(cant_open("A:\\SETUP\\KORVAL.2  ")))) << console;
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.DAT"), KORVAL1);
    EXPECT_EQ(machine.current_drive_letter(), 'A');
    EXPECT_EQ(machine.video_mode(), 0x13);
}

TEST_F(MainSequenceTest, UnpackingLooksForKorvalDatInTheDestination) {
    machine.push_keys("CY");
    // Queued between the two key strings, so the new disk is in the drive by the time Enter
    // answers the prompt.
    machine.push_disk_change('A', 1);
    machine.push_keys("\r");
    machine.fail_nth(Op::Open, 5);  // README, KORVAL.0, KORVAL.1, KORVAL.2, then KORVAL.DAT
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, 2);
    // The message names KORVAL.DAT without a path: unpacking relies on the current directory,
    // which must be C:\KORVAL by now.
    EXPECT_TRUE(machine.console().ends_with(making("KORVAL.LFF") + framed(cant_open("KORVAL.DAT"))));
    EXPECT_EQ(machine.current_drive_letter(), 'C');
    EXPECT_EQ(machine.current_dir_of('C'), "\\KORVAL");
}

TEST_F(MainSequenceTest, FullRunInstallsAndEndsInTheGameDirectory) {
    machine.set_command_tail(" /Q D:\\ELSEWHERE");  // arguments change nothing
    machine.push_keys("CY");
    machine.push_disk_change('A', 1);
    machine.push_keys("\r");
    const auto end = run();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->by_break);
    EXPECT_EQ(end->code, 0);

    // Each file fits one block: its mark is the only one.
    auto copied = [](const std::string& source, const std::string& dest) {
        return copying("A:\\SETUP\\" + source, "C:\\KORVAL\\" + dest) + MARK + "\r\n";
    };
    // KORVAL.1 and KORVAL.2 both go to KORVAL.DAT, the second being appended, with the disk 2
    // prompt between them. Source names keep their padding blanks on the screen.
    const std::string expected =
        BANNER + DRIVE_PROMPT + drive_echo('C') + QUESTION + YES + RULE + copied("README.TXT", "README.TXT") +
        copied("KORVAL.0  ", "KORVAL.EXE") + copied("KORVAL.1  ", "KORVAL.DAT") + DISK2_PROMPT + DISK2_BLANK +
        copied("KORVAL.2  ", "KORVAL.DAT") + RULE + making("KORVAL.LFF") + MARK + MARK + installed();
    EXPECT_EQ(machine.console(), expected);

    EXPECT_EQ(machine.file_text("C:\\KORVAL\\README.TXT"), "Read me.");
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.EXE"), "MZgame");
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.DAT"), DAT);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.LFF"), "HELLO");
    EXPECT_EQ(machine.current_drive_letter(), 'C');
    EXPECT_EQ(machine.current_dir_of('C'), "\\KORVAL");
    EXPECT_EQ(machine.video_mode_sets(), (std::vector<std::uint8_t>{2, 0x13}));
}

}  // namespace
}  // namespace install
