/*
 * Checks the installer's open, create, read, write and close helpers against a simulated drive C:,
 * both when they succeed and when an operation is made to fail. A helper that fails does not
 * return: it prints a framed message naming the file and ends the program with the code in the
 * data area, which SetUp puts at 2. Names are passed as references into that data area, and the
 * handles that come back are used for the later calls.
 */
#include "install/file_services.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using dos::Op;
using testing::exit_code_of;
using testing::InstallTest;

using namespace dialogue;

constexpr Ref NAME_A = 0x9000;
constexpr Ref NAME_B = 0x9100;

// A is named by its full path and B by its bare name, so B is found through the current drive set
// here.
class FileServicesTest : public InstallTest {
  protected:
    void SetUp() override {
        machine.add_drive('C');
        machine.set_current('C');
        machine.add_file("C:\\A.TXT", "alpha");
        machine.add_file("C:\\B.TXT", "bravo");
        put_text(NAME_A, "C:\\A.TXT");
        put_text(NAME_B, "B.TXT");
        enter_file_stage();
    }
};

TEST_F(FileServicesTest, CreateAndOpenHandOutWorkingHandles) {
    const std::uint16_t a = open_file(ctx, NAME_A);
    std::array<std::uint8_t, 16> buf{};
    // The buffer holds 16 bytes but "alpha" has 5, so a short read comes back as a count and not
    // as an error.
    EXPECT_EQ(read_file(ctx, a, buf), 5);
    EXPECT_EQ(read_file(ctx, a, buf), 0);  // the end of the file is no failure
    const std::uint16_t b = create_file(ctx, NAME_B);
    EXPECT_EQ(machine.file_text("C:\\B.TXT"), "");  // cut to length 0
    const std::string bytes = "written";
    write_file(ctx, b, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    write_file(ctx, b, {});  // a count of 0 leaves the file as it is
    close_file(ctx, b);
    close_file(ctx, a);
    EXPECT_EQ(machine.file_text("C:\\B.TXT"), "written");
    EXPECT_EQ(machine.open_handle_count(), 0u);
    // Closing A last does not change the word: it still holds the name given to the latest open or
    // create.
    EXPECT_EQ(data.word(layout.current_file_name), NAME_B);
    EXPECT_EQ(machine.console(), "");
}

TEST_F(FileServicesTest, FailuresNameTheFileTheyConcern) {
    // A is opened first and B second; each case fails one operation on A
    // while B is open too, so a wrong name in the message shows.
    struct Case {
        const char* what;
        Op op;
        int nth;
        std::string message;
        // What must hold for A's handle afterwards: a failed read or write closes the file before
        // the program ends, while a failed create of B leaves A open. ANY skips the check.
        enum { ANY, CLOSED, OPEN } a_after;
    };
    const Case cases[] = {
        {"open", Op::Open, 1, cant_open("C:\\A.TXT"), Case::ANY},
        {"create", Op::Create, 1, cant_create("B.TXT"), Case::OPEN},
        {"read", Op::Read, 1, read_error("C:\\A.TXT"), Case::CLOSED},
        {"write", Op::Write, 1, write_error("C:\\A.TXT"), Case::CLOSED},
        {"close", Op::Close, 1, cant_close("C:\\A.TXT"), Case::ANY},
    };
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.add_drive('C');
        sim.set_current('C');
        sim.add_file("C:\\A.TXT", "alpha");
        Context local{sim, data, layout, buffers, unpacker};
        // Declared outside the lambda so that the handle is still known after the exception. If
        // the open itself fails it stays 0, and that case does not look at it.
        std::uint16_t a = 0;
        sim.fail_nth(c.op, c.nth);
        const auto code = exit_code_of([&] {
            std::array<std::uint8_t, 4> buf{};
            a = open_file(local, NAME_A);
            create_file(local, NAME_B);
            if (c.op == Op::Read) read_file(local, a, buf);
            if (c.op == Op::Write) write_file(local, a, buf);
            if (c.op == Op::Close) close_file(local, a);
        });
        EXPECT_EQ(code, 2) << c.what;
        EXPECT_EQ(sim.console(), framed(c.message)) << c.what;
        if (c.a_after != Case::ANY) {
            EXPECT_EQ(sim.handle_open(a), c.a_after == Case::OPEN) << c.what;
        }
    }
}

// The failed read closes the file, and that close fails too. The message must still be the read
// error, printed once, and not be replaced by one about closing.
TEST_F(FileServicesTest, ReadOrWriteErrorSurvivesAFailingClose) {
    const std::uint16_t a = open_file(ctx, NAME_A);
    machine.fail_nth(Op::Read, 1);
    machine.fail_nth(Op::Close, 1);
    std::array<std::uint8_t, 4> buf{};
    EXPECT_EQ(exit_code_of([&] { read_file(ctx, a, buf); }), 2);
    EXPECT_EQ(machine.console(), framed(read_error("C:\\A.TXT")));
}

// The disk takes 3 of the 8 bytes. DOS reports this as a smaller count without an error, so
// write_file has to compare the count with what it asked for.
TEST_F(FileServicesTest, ShortWriteOnAFullDiskIsAWriteError) {
    const std::uint16_t b = create_file(ctx, NAME_B);
    machine.fill_disk_after('C', 3);
    const std::array<std::uint8_t, 8> bytes{'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(exit_code_of([&] { write_file(ctx, b, bytes); }), 2);
    EXPECT_EQ(machine.console(), framed(write_error("B.TXT")));
    EXPECT_FALSE(machine.handle_open(b));
}

// A read-only file refuses an open that asks for write access. The two trailing blanks must appear
// in the message unchanged.
TEST_F(FileServicesTest, OpenShowsTheNameAsPassedAndAsksForReadWrite) {
    machine.add_file("C:\\RO.TXT", "x", dos::ATTR_READ_ONLY);
    put_text(NAME_A, "C:\\RO.TXT  ");
    EXPECT_EQ(exit_code_of([&] { open_file(ctx, NAME_A); }), 2);
    EXPECT_EQ(machine.console(), framed(cant_open("C:\\RO.TXT  ")));
}

}  // namespace
}  // namespace install
