/*
 * Answers the two questions about where to install, first the drive and then the directory, with
 * scripted keys and compares the console text, the data area and the simulated disk afterwards.
 * select_drive leaves the letter in drive_echo; select_directory builds its path on that letter
 * and leaves dest_dir pointing at the result. The directory fixture makes the source the current
 * directory, and several tests check that a successful run comes back to it, whatever was refused
 * or retried in between.
 */
#include "install/destination.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::exit_code_of;

using namespace dialogue;

// ---------------------------------------------------------------- drive

// Text as a test name can show it: control keys as ^M, ^H and so on, and
// backslashes as slashes, which test runners' name lists cannot mistake.
std::string visible(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += '/';
        } else if (static_cast<unsigned char>(c) < 32) {
            out += '^';
            // Escape, 27, becomes ^[ because 27 + 64 is 91. The test for control keys goes through
            // unsigned char, as a byte of 0x80 or more in a signed char is negative and would pass
            // for one.
            out += static_cast<char>(c + 64);
        } else {
            out += c;
        }
    }
    return out;
}

struct DriveKeys {
    std::string keys;
    char drive;
};

void PrintTo(const DriveKeys& k, std::ostream* os) { *os << "drive " << k.drive; }

class DriveKeysTest : public testing::InstallTest, public ::testing::WithParamInterface<DriveKeys> {};

TEST_P(DriveKeysTest, TakesOnlyLettersCToZAndEchoesTheOneTaken) {
    enter_file_stage();
    machine.add_drive(GetParam().drive);
    machine.push_keys(GetParam().keys);

    EXPECT_EQ(exit_code_of([&] { select_drive(ctx); }), std::nullopt);
    EXPECT_EQ(data.byte(layout.drive_echo), GetParam().drive);
    EXPECT_EQ(machine.console(), DRIVE_PROMPT + drive_echo(GetParam().drive));
}

// B and [ sit right outside C to Z, so they try both ends of the range. The zero byte needs the
// explicit length, as a string built from the literal alone would stop before it.
INSTANTIATE_TEST_SUITE_P(Keys, DriveKeysTest,
                         ::testing::Values(DriveKeys{"AB019;-c", 'C'},             // lower case folded
                                           DriveKeys{std::string("\0D", 2), 'D'},  // zero byte, then a letter
                                           DriveKeys{"ab\r\x1B[z", 'Z'}));

using DriveTest = testing::InstallTest;

TEST_F(DriveTest, InvalidDriveAsksAgain) {
    enter_file_stage();
    machine.add_drive('C');
    machine.push_keys("dc");  // DOS knows no D

    EXPECT_EQ(exit_code_of([&] { select_drive(ctx); }), std::nullopt);
    EXPECT_EQ(data.byte(layout.drive_echo), 'C');
    // The refused letter is echoed before the error, then the whole prompt is printed again;
    // drive_echo ends up with the second answer.
    EXPECT_EQ(machine.console(), DRIVE_PROMPT + "D:\r\n\n" + INVALID_DRIVE + DRIVE_PROMPT + "C:\r\n\n");
}

struct Space {
    dos::FreeSpace space;
    bool enough;
};

void PrintTo(const Space& s, std::ostream* os) {
    *os << s.space.sectors_per_cluster << "x" << s.space.free_clusters << "x" << s.space.bytes_per_sector;
}

class FreeSpaceTest : public testing::InstallTest, public ::testing::WithParamInterface<Space> {};

TEST_P(FreeSpaceTest, IsTheUnsignedProductOfTheThreeCounts) {
    enter_file_stage();
    machine.add_drive('E', GetParam().space);
    machine.push_keys("e");

    const auto code = exit_code_of([&] { select_drive(ctx); });
    if (GetParam().enough) {
        EXPECT_EQ(code, std::nullopt);
        EXPECT_EQ(machine.console(), DRIVE_PROMPT + drive_echo('E'));
    } else {
        // Its own layout, no error frame, no second try.
        EXPECT_EQ(code, 3);
        EXPECT_EQ(data.byte(layout.exit_code), 3);
        EXPECT_EQ(machine.console(), DRIVE_PROMPT + drive_echo('E') + NO_SPACE);
    }
}

// The bound is 4 * 1024 * 1024 = 4194304 bytes, met by 8 * 1024 * 512, while 1 * 65535 * 64 falls
// 64 short. 40000 free clusters would be negative in a signed 16-bit count, and 64 * 65535 * 1024
// = 4294901760 would be negative in signed 32 bits yet still fits unsigned ones.
INSTANTIATE_TEST_SUITE_P(Counts, FreeSpaceTest,
                         ::testing::Values(Space{{8, 1024, 512, 2048}, true},     // exactly 4 MiB
                                           Space{{8, 1023, 512, 2048}, false},    // one cluster less
                                           Space{{4, 40000, 512, 60000}, true},   // 81,920,000: unsigned
                                           Space{{1, 65535, 64, 65535}, false},   // 4,194,240
                                           Space{{64, 65535, 1024, 65535}, true}  // near 4 GiB
                                           ));

// ------------------------------------------------------------ directory

class DirectoryTest : public testing::InstallTest {
  protected:
    void SetUp() override {
        enter_file_stage();
        machine.add_floppy('A', 1);
        machine.add_dir("A:\\SRC");
        machine.add_drive('C');
        put_text(layout.source_dir, "A:\\SRC");
        // DOS keeps a current directory for each drive, so a run can be checked for both the drive
        // and the directory it ends in.
        machine.set_current('A', "\\SRC");
    }

    // dest_dir is a word giving the place of the text in the data area, so the path is read in two
    // steps.
    [[nodiscard]] std::string dest_dir() const { return text_at(data.word(layout.dest_dir)); }

    // A key script that runs out ends the run as a break.
    std::optional<int> run() {
        return exit_code_of([&] { select_directory(ctx); });
    }
};

TEST_F(DirectoryTest, YesTakesAnExistingDefaultAndGoesBackToTheSource) {
    machine.add_dir("C:\\KORVAL");
    machine.push_keys("y");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "C:\\KORVAL");
    EXPECT_EQ(machine.console(), QUESTION + YES);
    EXPECT_EQ(machine.current_drive_letter(), 'A');
    EXPECT_EQ(machine.current_dir_of('A'), "\\SRC");
    EXPECT_EQ(machine.current_dir_of('C'), "\\KORVAL");  // the destination drive keeps it
}

struct Typed {
    std::string keys;  // after the "no"
    std::string echo;
    std::string dest;
};

void PrintTo(const Typed& t, std::ostream* os) { *os << visible(t.keys) << " gives " << visible(t.dest); }

class TypedDirectoryTest : public DirectoryTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedDirectoryTest, IsMadeFromTheRootOfTheChosenDrive) {
    machine.push_keys("n" + GetParam().keys);

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), GetParam().dest);
    EXPECT_TRUE(machine.is_dir(GetParam().dest));
    EXPECT_EQ(machine.console(), QUESTION + NO + ENTRY + GetParam().echo + ENTERED);
    EXPECT_EQ(machine.current_drive_letter(), 'A');
    EXPECT_EQ(machine.current_dir_of('A'), "\\SRC");
}

// Text is folded to upper case. The root backslash is supplied when it is not typed, and one at
// the end is dropped, so both spellings of games give C:\GAMES. Each backspace echoes as back,
// blank, back, so erasing AB adds six characters before GO.
INSTANTIATE_TEST_SUITE_P(Texts, TypedDirectoryTest,
                         ::testing::Values(Typed{"\r", "", "C:\\KORVAL"},  // Enter alone: the default
                                           Typed{"games\\\r", "GAMES\\", "C:\\GAMES"},
                                           Typed{"\\games\r", "\\GAMES", "C:\\GAMES"},
                                           Typed{"ab\b\bgo\r", "AB\b \b\b \bGO", "C:\\GO"}));

struct Refused {
    std::string keys;  // after the "no"
    std::string echo;
    std::string dest;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << visible(r.keys) << " gives " << visible(r.dest); }

class RefusedDirectoryTest : public DirectoryTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedDirectoryTest, ShowsTheErrorAndAsksForAnotherEntry) {
    machine.push_keys("n" + GetParam().keys + "\r");

    run();  // the script runs out at the second entry
    EXPECT_EQ(dest_dir(), GetParam().dest);
    const std::string shown = QUESTION + NO + ENTRY + GetParam().echo + ENTERED + CANT_MAKE + ENTRY;
    // Only the start is compared, because the break that ends the run may print more.
    EXPECT_EQ(machine.console().substr(0, shown.size()), shown);
}

// Unlike Enter alone, text typed and then erased does not bring back the default: x and a
// backspace give C:, not C:\KORVAL.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedDirectoryTest,
                         ::testing::Values(Refused{"\\a\\b", "\\A\\B", "C:\\A\\B"},  // missing parent
                                           Refused{"\\", "\\", "C:"},                // bare drive
                                           Refused{"x\b", "X\b \b", "C:"},           // everything erased
                                           Refused{"a\\\\", "A\\\\", "C:\\A\\"},     // one backslash goes
                                           Refused{"bad*name", "BAD*NAME", "C:\\BAD*NAME"}));

TEST_F(DirectoryTest, AfterAnErrorTheEntryIsAskedNotTheQuestion) {
    machine.add_file("C:\\KORVAL", "a file in the way");
    // The y fails on the file named KORVAL, then \a\b fails on its missing parent; go is the first
    // name that can be made.
    machine.push_keys("y\\a\\b\rgo\r");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "C:\\GO");
    EXPECT_FALSE(machine.exists("C:\\A"));
    EXPECT_EQ(machine.console(),
              QUESTION + YES + CANT_MAKE + ENTRY + "\\A\\B" + ENTERED + CANT_MAKE + ENTRY + "GO" + ENTERED);
}

TEST_F(DirectoryTest, EnterAfterAnErrorTriesTheOldTextAgain) {
    // D's first disk has a file where the directory would go; the second is empty.
    machine.add_floppy('D', 2);
    machine.add_file("D:\\GAMES", "", 0, 0);
    // Takes the place of running select_drive, which would have put the letter here.
    data.set_byte(layout.drive_echo, 'D');
    machine.push_keys("ngames\r");
    // Queued between the two Enters, so the same path fails on the first disk and succeeds on the
    // second.
    machine.push_disk_change('D', 1);
    machine.push_keys("\r");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "D:\\GAMES");
    EXPECT_TRUE(machine.is_dir("D:\\GAMES"));
    // The second entry echoes nothing: Enter alone keeps GAMES here, while at a first entry it
    // gives KORVAL.
    EXPECT_EQ(machine.console(), QUESTION + NO + ENTRY + "GAMES" + ENTERED + CANT_MAKE + ENTRY + ENTERED);
}

// The source directory as destination would cut README.TXT to nothing
// while it is being read.
class SameDirectoryTest : public DirectoryTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SameDirectoryTest, IsRefusedHoweverItIsSpelled) {
    // Needed for the spelling \korval\sub\.. to lead back to the source.
    machine.add_dir("C:\\KORVAL\\SUB");
    machine.add_file("C:\\KORVAL\\README.TXT", "read me");
    put_text(layout.source_dir, "C:\\KORVAL");
    // With the source as current directory, games taken relative to it would become
    // C:\KORVAL\GAMES; the run must end with C:\GAMES.
    machine.set_current('C', "\\KORVAL");
    machine.push_keys(GetParam() + "games\r");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "C:\\GAMES");
    const std::string console = machine.console();
    const std::string refusal = SAME_DIR + ENTRY + "GAMES" + ENTERED;
    ASSERT_GE(console.size(), refusal.size());
    EXPECT_EQ(console.substr(console.size() - refusal.size()), refusal);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\README.TXT"), "read me");
    EXPECT_EQ(machine.current_drive_letter(), 'C');
    // Source and destination share drive C here, so its current directory has to be set back after
    // the destination was tried.
    EXPECT_EQ(machine.current_dir_of('C'), "\\KORVAL");
}

INSTANTIATE_TEST_SUITE_P(Spellings, SameDirectoryTest,
                         ::testing::Values("y",  // the default
                                           "nkorval\\\r", "n\\Korval\r", "n\\korval\\sub\\..\r",
                                           "n\\korval\\..\\korval\\.\r"));

TEST_F(DirectoryTest, SameNameOnAnotherDriveIsNotTheSource) {
    machine.add_dir("A:\\KORVAL");
    machine.add_dir("C:\\KORVAL");
    // The two paths match apart from the drive letter, so a comparison that ignored it would
    // refuse a good destination.
    put_text(layout.source_dir, "A:\\KORVAL");
    machine.push_keys("y");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "C:\\KORVAL");
    EXPECT_EQ(machine.console(), QUESTION + YES);
}

// Drives that alias one folder are found by a file made in the destination
// under a name no file there holds and looked for in the source. The probe
// leaves no file behind, and a file of the source that bears its name is
// neither taken for it nor touched.
TEST_F(DirectoryTest, ProbeForAnAliasedDriveLeavesNoFileAndIsNotFooled) {
    machine.add_dir("C:\\KORVAL");
    machine.add_file("A:\\SRC\\KTSAME.$$$", "stale");
    machine.add_file("C:\\KORVAL\\KTSAME.$$$", "the user's own");
    // DOS appends the name it makes to the path it is given. The path has 10 characters, so data()
    // + 10 is the bare name; the 22 zero bytes behind it leave room for a name of up to 12
    // characters and its closing zero.
    std::array<char, 32> first_unique{"C:\\KORVAL\\"};  // the name the probe will get
    const dos::Result taken = machine.create_unique(first_unique, 0);
    machine.close(taken.value);
    machine.add_file(std::string("A:\\SRC\\") + (first_unique.data() + 10), "source's own");
    // Frees the name so that the probe can be given it again. The source now holds a file of that
    // same name, which finding by name alone would mistake for the probe's.
    machine.delete_file(first_unique.data());
    machine.push_keys("y");

    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(dest_dir(), "C:\\KORVAL");
    EXPECT_EQ(machine.console(), QUESTION + YES);
    EXPECT_FALSE(machine.exists(first_unique.data()));
    EXPECT_EQ(machine.file_text(std::string("A:\\SRC\\") + (first_unique.data() + 10)), "source's own");
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KTSAME.$$$"), "the user's own");
}

TEST_F(DirectoryTest, ChangeDirSelectsTheDriveEvenWhenTheDirectoryIsRefused) {
    machine.add_dir("C:\\GAMES");
    put_text(layout.source_path, "C:\\GAMES");
    EXPECT_TRUE(change_dir(ctx, layout.source_path));
    EXPECT_EQ(machine.current_drive_letter(), 'C');
    EXPECT_EQ(machine.current_dir_of('C'), "\\GAMES");

    put_text(layout.source_path, "A:");  // 3Bh on the empty text fails
    EXPECT_FALSE(change_dir(ctx, layout.source_path));
    // The drive is selected before the directory is tried, so a caller that gets false may already
    // be on another drive.
    EXPECT_EQ(machine.current_drive_letter(), 'A');
    EXPECT_EQ(machine.current_dir_of('A'), "\\SRC");
}

}  // namespace
}  // namespace install
