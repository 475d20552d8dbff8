/*
 * Runs copy_file and ask_for_disk_2 on a simulated DOS machine and checks the destination bytes,
 * the console text, the sizes asked of DOS and the handles left open. Calls go through a recording
 * wrapper to the fixture's machine, so a test prepares and inspects that machine while the copy
 * runs on the wrapper. The join tests depend on order: the first copy leaves its destination open,
 * the prompt lets the disk change, and the second copy goes on in the open file.
 */
#include "install/copying.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/sim/forwarding_machine.h"
#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::exit_code_of;

using namespace dialogue;

// The SimMachine with every file read and write recorded as DOS was asked:
// the count requested and the count handed over.
class RecordingMachine final : public dos::ForwardingMachine {
  public:
    using ForwardingMachine::ForwardingMachine;

    std::vector<std::size_t> read_requests;
    std::vector<std::size_t> write_counts;  // files only, not the console

    dos::Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        // Logged before the call is passed on, so a read that fails is counted as well.
        read_requests.push_back(buffer.size());
        return ForwardingMachine::read(handle, buffer);
    }
    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        // Console text passes through this same call, so without the handle test each message
        // would show up among the file blocks.
        if (handle != dos::HANDLE_STDOUT) write_counts.push_back(bytes.size());
        return ForwardingMachine::write(handle, bytes);
    }
};

// Bytes that differ from block to block, so a block copied twice or
// dropped shows.
std::string pattern(std::size_t size, int seed) {
    std::string out(size, '\0');
    // The multiplier alone repeats every 256 bytes; the i / 65535 term adds one more per block.
    // With seed 1, byte 0 is 1 and byte 65535 is (458745 + 1 + 1) & 0xFF = 251. A byte depends
    // only on its index and the seed, so a shorter pattern is a prefix of a longer one.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 65535 + seed) & 0xFF);
    return out;
}

// Disk 1 and disk 2 in floppy A, the installer at its root; the destination
// C:\KORVAL chosen.
class CopyTest : public testing::InstallTest {
  protected:
    RecordingMachine recorder{machine};
    // Must stay below recorder: members are built in the order they are declared, and this one is
    // built from it.
    Context rec{recorder, data, layout, buffers, unpacker};

    void SetUp() override {
        enter_file_stage();
        machine.add_floppy('A', 2);
        machine.add_drive('C');
        machine.add_dir("C:\\KORVAL");
        put_text(layout.source_dir, "A:");
        put_text(layout.dir_area, "C:\\KORVAL");
        // dest_dir holds the place of the destination text, not the text itself, so it is pointed
        // at dir_area.
        data.set_word(layout.dest_dir, layout.dir_area);
    }

    // An empty result means copy_file returned; a number is the exit code it ended the program
    // with. With create off the data goes into the destination an earlier call left open, and with
    // close off that file stays open for the next call.
    std::optional<int> copy(Ref source, Ref dest, bool create, bool close) {
        return exit_code_of(
            [&] { copy_file(rec, source, dest, {.create_dest = create, .close_dest = close}); });
    }
};

struct Blocks {
    std::size_t size;
    std::vector<std::size_t> writes;  // one per read, the empty last one included
};

void PrintTo(const Blocks& b, std::ostream* os) { *os << b.size << " bytes"; }

class BlockTest : public CopyTest, public ::testing::WithParamInterface<Blocks> {};

TEST_P(BlockTest, CopiesIn65535ByteBlocksWithOneMarkPerBlockOfData) {
    const std::string bytes = pattern(GetParam().size, 1);
    machine.add_file("A:\\README.TXT", bytes, 0, 0);

    EXPECT_EQ(copy(layout.name_readme, layout.name_readme, true, true), std::nullopt);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\README.TXT"), bytes);
    EXPECT_EQ(recorder.write_counts, GetParam().writes);
    EXPECT_EQ(recorder.read_requests, std::vector<std::size_t>(GetParam().writes.size(), 65535));

    std::vector<std::string> console = {"Copying A:\\README.TXT", " to C:\\KORVAL\\README.TXT", " "};
    // Starts at 1 to leave out the empty write: 65536 bytes give writes of 65535, 1 and 0, hence
    // two marks, and an empty file gives none.
    for (std::size_t i = 1; i < GetParam().writes.size(); ++i) console.push_back(MARK);
    console.push_back("\r\n");
    EXPECT_EQ(machine.console_writes(), console);
    EXPECT_EQ(machine.open_handle_count(), 0U);
}

// A file of exactly 65535 bytes needs a second read to find its end; 65536 and 131071 each leave a
// single byte for a block of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, BlockTest,
                         ::testing::Values(Blocks{0, {0}}, Blocks{65535, {65535, 0}},
                                           Blocks{65536, {65535, 1, 0}},
                                           Blocks{131071, {65535, 65535, 1, 0}}));

TEST_F(CopyTest, ReplacesAnExistingDestination) {
    machine.add_file("A:\\README.TXT", "new", 0, 0);
    machine.add_file("C:\\KORVAL\\README.TXT", "an older and longer text");

    EXPECT_EQ(copy(layout.name_readme, layout.name_readme, true, true), std::nullopt);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\README.TXT"), "new");
}

// The two copies of the join as the install script makes them, with the
// disk change at the prompt.
class JoinTest : public CopyTest {
  protected:
    // 70000 bytes make blocks of 65535 and 4465, hence two marks in the console text. The
    // different seed of the second part makes the seam visible.
    const std::string korval1 = pattern(70000, 2);
    const std::string korval2 = pattern(1000, 3);

    void SetUp() override {
        CopyTest::SetUp();
        machine.add_file("A:\\KORVAL.1", korval1, 0, 0);
        machine.add_file("A:\\KORVAL.2", korval2, 0, 1);
    }
};

TEST_F(JoinTest, Korval2FollowsKorval1InTheFileLeftOpen) {
    // The script is used up in order: the prompt passes over x and the blank, the disk changes
    // while it waits, and Enter then finds the second disk in place.
    machine.push_keys("x ");
    machine.push_disk_change('A', 1);
    machine.push_keys("\r");

    ASSERT_EQ(copy(layout.name_korval1, layout.name_dat, true, false), std::nullopt);
    EXPECT_EQ(machine.open_handle_count(), 1U);  // KORVAL.1 closed, KORVAL.DAT open across the change
    ASSERT_EQ(exit_code_of([&] { ask_for_disk_2(rec); }), std::nullopt);
    // The destination name is not looked at: the open file gets the data.
    ASSERT_EQ(copy(layout.name_korval2, layout.name_lff, false, true), std::nullopt);

    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.DAT"), korval1 + korval2);
    EXPECT_FALSE(machine.exists("C:\\KORVAL\\KORVAL.LFF"));
    EXPECT_EQ(machine.open_handle_count(), 0U);
    // The second line still names KORVAL.DAT although name_lff was passed, since the destination
    // path is kept from the first copy.
    EXPECT_EQ(machine.console(), copying("A:\\KORVAL.1  ", "C:\\KORVAL\\KORVAL.DAT") + MARK + MARK + "\r\n" +
                                     DISK2_PROMPT + DISK2_BLANK +
                                     copying("A:\\KORVAL.2  ", "C:\\KORVAL\\KORVAL.DAT") + MARK + "\r\n");
}

TEST_F(JoinTest, Disk1StillInTheDriveEndsWithTheSourcePathAndItsBlanks) {
    machine.push_keys("\r");

    ASSERT_EQ(copy(layout.name_korval1, layout.name_dat, true, false), std::nullopt);
    ASSERT_EQ(exit_code_of([&] { ask_for_disk_2(rec); }), std::nullopt);
    EXPECT_EQ(copy(layout.name_korval2, layout.name_dat, false, true), 2);

    const std::string console = machine.console();
    const std::string failure =
        copying("A:\\KORVAL.2  ", "C:\\KORVAL\\KORVAL.DAT") + framed(cant_open("A:\\KORVAL.2  "));
    // Keeps the subtraction below from wrapping round, which would make substr throw.
    ASSERT_GE(console.size(), failure.size());
    EXPECT_EQ(console.substr(console.size() - failure.size()), failure);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.DAT"), korval1);
}

struct Failure {
    std::string name;
    void (*set_up)(dos::SimMachine&);
    std::string message;  // inside the error frame
    std::string dest_after;
    bool dest_exists;
    std::size_t open_after;  // DOS closes these when the program ends
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class FailureTest : public CopyTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailureTest, EndsWithCode2NamingTheFile) {
    machine.add_file("A:\\KORVAL.0", pattern(131071, 4), 0, 0);
    // Runs after KORVAL.0 is added, because one case changes that file's attributes.
    GetParam().set_up(machine);

    EXPECT_EQ(copy(layout.name_korval0, layout.name_exe, true, true), 2);
    const std::string console = machine.console();
    const std::string tail = framed(GetParam().message);
    ASSERT_GE(console.size(), tail.size());
    EXPECT_EQ(console.substr(console.size() - tail.size()), tail);
    EXPECT_EQ(machine.exists("C:\\KORVAL\\KORVAL.EXE"), GetParam().dest_exists);
    EXPECT_EQ(machine.file_text("C:\\KORVAL\\KORVAL.EXE"), GetParam().dest_after);
    EXPECT_EQ(machine.open_handle_count(), GetParam().open_after);
}

// The full disk takes 65535 bytes of the first block and 4465 of the second, 70000 in all. An open
// count of 1 is the source after a failed create or write, but the destination after a failed
// read.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        // Source first: a source that will not open leaves the destination alone.
        Failure{"ReadOnlySource",
                [](dos::SimMachine& m) { m.set_attributes("A:\\KORVAL.0", dos::ATTR_READ_ONLY); },
                cant_open("A:\\KORVAL.0  "), "", false, 0},
        Failure{"ReadOnlyDestination",
                [](dos::SimMachine& m) { m.add_file("C:\\KORVAL\\KORVAL.EXE", "old", dos::ATTR_READ_ONLY); },
                cant_create("C:\\KORVAL\\KORVAL.EXE"), "old", true, 1},
        // The short write closes the destination; the source stays open.
        Failure{"DiskFillsInTheSecondBlock", [](dos::SimMachine& m) { m.fill_disk_after('C', 70000); },
                write_error("C:\\KORVAL\\KORVAL.EXE"), pattern(70000, 4), true, 1},
        // The failed read closes the source; the first block stays written.
        Failure{"ReadFailsInTheSecondBlock", [](dos::SimMachine& m) { m.fail_nth(dos::Op::Read, 2); },
                read_error("A:\\KORVAL.0  "), pattern(65535, 4), true, 1}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST_F(CopyTest, DiskTwoPromptWaitsForEnterOnly) {
    machine.push_keys("yn\x1B \b\r");

    EXPECT_EQ(exit_code_of([&] { ask_for_disk_2(rec); }), std::nullopt);
    EXPECT_EQ(machine.console_writes(), (std::vector<std::string>{DISK2_PROMPT, DISK2_BLANK}));
}

}  // namespace
}  // namespace install
