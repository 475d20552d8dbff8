#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/host_machine.h"
#include "dos/host/platform/posix/key_decoder.h"
#include "dos/host/terminal/cp437.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/pseudo_terminal.h"

namespace dos {
namespace {

using testing::ChildEnd;
using testing::read_to_end;
using testing::ScratchFolder;

void send(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A pseudo-terminal in its usual cooked, echoing state, except that output
// passes unchanged.
struct Terminal : kt_test::PseudoTerminal {
    Terminal() : PseudoTerminal(0, Mode::cooked) {}
};

class HostKeyboard : public ::testing::Test {
  protected:
    HostKeyboard() { ::pipe(out); }
    ~HostKeyboard() override {
        ::close(out[0]);
        if (out[1] >= 0) ::close(out[1]);
    }

    // A machine reading keys from input and writing to the out pipe.
    std::unique_ptr<HostMachine> machine_on(int input) {
        return std::make_unique<HostMachine>(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog",
                                             std::vector<std::string>{}, HostStreams{input, out[1]});
    }

    // Runs a machine in a child that reads keys and reports each one on
    // the keys pipe until the program ends; the child's end, what it
    // printed and the keys.
    struct Run {
        ChildEnd end;
        std::string printed;
        std::string keys;
    };
    Run run_child(int input, const std::function<void()>& drive_parent, int close_in_child = -1) {
        int keys[2];
        ::pipe(keys);
        const pid_t pid = testing::start_child([&] {
            if (close_in_child >= 0) ::close(close_in_child);
            ::close(keys[0]);
            std::unique_ptr<HostMachine> m = machine_on(input);
            for (;;) {
                const char key = static_cast<char>(m->read_char_no_echo());
                ::write(keys[1], &key, 1);
            }
        });
        ::close(keys[1]);
        ::close(out[1]);
        out[1] = -1;
        drive_parent();
        Run r{testing::wait_child(pid), read_to_end(out[0]), read_to_end(keys[0])};
        ::close(keys[0]);
        return r;
    }

    ScratchFolder temp;
    int out[2] = {-1, -1};
};

TEST_F(HostKeyboard, TranslatesTerminalKeysAsAPcKeyboard) {
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    const std::unique_ptr<HostMachine> m = machine_on(tty.program_side());
    struct Case {
        const char* sent;
        std::vector<std::uint8_t> keys;
    };
    const Case cases[] = {
        {"a", {'a'}},
        {"\x7f", {8}},
        {"\b", {8}},
        {"\r", {13}},
        {"\n", {13}},
        {"\x1b[D", {0, 75}},
        {"\x1b[C", {0, 77}},
        {"\x1b[A", {0, 72}},
        {"\x1b[B", {0, 80}},
        {"\x1b[H", {0, 71}},
        {"\x1b[F", {0, 79}},
        {"\x1b[1~", {0, 71}},
        {"\x1b[4~", {0, 79}},
        {"\x1b[3~", {0, 83}},
        {"\x1b[2~", {0, 82}},
        {"\x1b[5~", {0, 73}},
        {"\x1b[6~", {0, 81}},
        {"\x1bOP", {0, 59}},
        {"\x1bOS", {0, 62}},
        {"\x1b[15~", {0, 63}},
        {"\x1b[21~", {0, 68}},
        {"\x1b[1;5C", {0, 77}},
        {"\x1b[[A", {0, 59}},
        // UTF-8 characters as code page 437, one key each; those it lacks,
        // and malformed bytes, are dropped
        {"\xc3\xa9", {0x82}},
        {"\xe2\x96\xa0", {0xfe}},
        {"\xc2\xa0", {0xff}},
        {"\xe2\x82\xacz", {'z'}},
        {"\xf0\x9f\x98\x80y", {'y'}},
        {"\xe9x", {'x'}},
        {"\xc3\xa9\xc3w", {0x82, 'w'}},
        {"\xe2\x98\xbav", {'v'}},
        {"\x1b[24~z", {'z'}},  // a key the PC lacks (F12) is dropped
    };
    for (const Case& c : cases) {
        send(tty.test_side(), c.sent);
        for (std::uint8_t want : c.keys) EXPECT_EQ(m->read_char_no_echo(), want) << c.sent;
    }
    EXPECT_FALSE(tty.cooked());  // raw while the program runs

    send(tty.test_side(), "\x1b");  // Esc alone: nothing follows
    EXPECT_EQ(m->read_char_no_echo(), 27);
    send(tty.test_side(), "x");
    EXPECT_EQ(m->read_char_no_echo(), 'x');
}

TEST_F(HostKeyboard, CtrlCOnATerminalEndsAsABreak) {
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    const Run r = run_child(tty.program_side(), [&] {
        // Keys typed once the program waits for them, as a user types them.
        ASSERT_TRUE(testing::eventually([&] { return !tty.cooked(); }));
        send(tty.test_side(), "ok\x03more");
    });
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 130);
    EXPECT_EQ(r.printed, "^C\r\n");
    EXPECT_EQ(r.keys, "ok");
    EXPECT_TRUE(tty.cooked());  // put back
}

TEST_F(HostKeyboard, CtrlCTypedWhileTheProgramWritesEndsItAtTheNextWrite) {
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    const pid_t pid = testing::start_child([&] {
        ::close(keys[0]);
        std::unique_ptr<HostMachine> m = machine_on(tty.program_side());
        const char key = static_cast<char>(m->read_char_no_echo());
        ::write(keys[1], &key, 1);
        const std::uint8_t dot = '.';
        for (;;) {
            m->write(HANDLE_STDOUT, std::span(&dot, 1));
            ::usleep(1000);
        }
    });
    ::close(keys[1]);
    ::close(out[1]);
    out[1] = -1;
    ASSERT_TRUE(testing::eventually([&] { return !tty.cooked(); }));
    send(tty.test_side(), "a");
    char key = 0;
    ASSERT_EQ(::read(keys[0], &key, 1), 1);
    ::close(keys[0]);
    EXPECT_EQ(key, 'a');
    send(tty.test_side(), "b\x03");
    const ChildEnd end = testing::wait_child(pid);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 130);
    const std::string printed = read_to_end(out[0]);
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(printed.substr(printed.size() - 4), "^C\r\n");
    EXPECT_EQ(printed.find_first_not_of('.'), printed.size() - 4);
    EXPECT_TRUE(tty.cooked());
}

TEST_F(HostKeyboard, EndOfTerminalInputEndsAsABreak) {
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    const int master = tty.test_side();
    const Run r = run_child(
        tty.program_side(),
        [&] {
            ::close(master);  // hang up
        },
        master);
    tty.release_test_side();
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 130);
    EXPECT_EQ(r.printed, "^C\r\n");
    EXPECT_EQ(r.keys, "");
}

TEST_F(HostKeyboard, PipeGivesBytesWithLineEndsAsEnterThenBreaks) {
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const Run r = run_child(
        in[0],
        [&] {
            ::close(in[0]);
            send(in[1], "ab\r\nc\nd\r\r\n\x03\x7f\x1b[D\xc3\xa9");  // bytes as they are, UTF-8 too
            ::close(in[1]);
        },
        in[1]);
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 130);
    EXPECT_EQ(r.printed, "^C\r\n");
    EXPECT_EQ(r.keys, std::string("ab\rc\rd\r\r\x03\x7f\x1b[D\xc3\xa9"));
}

TEST_F(HostKeyboard, EmptyInputIsABreakAtTheFirstKey) {
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    ::close(in[1]);
    const Run r = run_child(in[0], [] {});
    ::close(in[0]);
    EXPECT_EQ(r.end.code, 130);
    EXPECT_EQ(r.printed, "^C\r\n");
    EXPECT_EQ(r.keys, "");
}

TEST_F(HostKeyboard, TerminalIsPutBackOnEveryWayOut) {
    struct Way {
        const char* name;
        std::function<void(pid_t)> end;
        ChildEnd expected;
        const char* printed;
    };
    const Way ways[] = {
        {"SIGINT", [](pid_t pid) { ::kill(pid, SIGINT); }, {true, 130}, "^C\r\n"},
        {"SIGTERM", [](pid_t pid) { ::kill(pid, SIGTERM); }, {false, SIGTERM}, ""},
        {"SIGHUP", [](pid_t pid) { ::kill(pid, SIGHUP); }, {false, SIGHUP}, ""},
    };
    for (const Way& way : ways) {
        Terminal tty;
        ASSERT_TRUE(tty.ok());
        int printed[2];
        ASSERT_EQ(::pipe(printed), 0);
        const pid_t pid = testing::start_child([&] {
            ::close(printed[0]);
            HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog", {},
                          {tty.program_side(), printed[1]});
            m.read_char_no_echo();
        });
        ::close(printed[1]);
        ASSERT_TRUE(testing::eventually([&] { return !tty.cooked(); })) << way.name;
        way.end(pid);
        const ChildEnd end = testing::wait_child(pid);
        EXPECT_EQ(end.exited, way.expected.exited) << way.name;
        EXPECT_EQ(end.code, way.expected.code) << way.name;
        EXPECT_EQ(read_to_end(printed[0]), way.printed) << way.name;
        ::close(printed[0]);
        EXPECT_TRUE(tty.cooked()) << way.name;
    }

    // terminate, the end of every program.
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    const pid_t pid = testing::start_child([&] {
        HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog", {},
                      {tty.program_side(), out[1]});
        m.read_char_no_echo();
        m.terminate(3);
    });
    ASSERT_TRUE(testing::eventually([&] { return !tty.cooked(); }));
    send(tty.test_side(), "y");
    const ChildEnd end = testing::wait_child(pid);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 3);
    EXPECT_TRUE(tty.cooked());
}

TEST_F(HostKeyboard, SigintEndsAStartedProgramAsABreakAtAnyTime) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = testing::start_child([&] {
        ::close(ready[0]);
        ::dup2(out[1], 1);
        ::setenv("DOSDRIVES", "C=.", 1);
        std::filesystem::current_path(temp.path());
        char name[] = "diskcheck";
        char* argv[] = {name, nullptr};
        const std::unique_ptr<HostMachine> m = HostMachine::start(1, argv);
        ::write(ready[1], "!", 1);
        for (;;) ::pause();  // busy with anything but the keyboard
    });
    ::close(ready[1]);
    ::close(out[1]);
    out[1] = -1;
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGINT);
    const ChildEnd end = testing::wait_child(pid);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 130);
    EXPECT_EQ(read_to_end(out[0]), "^C\r\n");
}

TEST(HostCp437, TakesOnlyWellFormedUtf8) {
    EXPECT_EQ(host::cp437_of_utf8("\xc3\xa9"), 0x82);
    EXPECT_EQ(host::cp437_of_utf8("a"), 'a');
    EXPECT_FALSE(host::cp437_of_utf8("\xc3"));          // cut short
    EXPECT_FALSE(host::cp437_of_utf8("\xe0\x83\xa9"));  // é, overlong
    EXPECT_FALSE(host::cp437_of_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(host::cp437_of_utf8("\xc3\xa9\xa9"));  // one byte too many
    EXPECT_FALSE(host::cp437_of_utf8("\x01"));          // a control byte is no glyph here
}

// Ctrl-F4 puts the next disk of a list into its drive, as emulators do,
// and is no key of the program's.
TEST_F(HostKeyboard, CtrlF4ChangesDisksByHand) {
    Terminal tty;
    ASSERT_TRUE(tty.ok());
    testing::write_file(temp / "a1/BOTH.TXT", "1");
    testing::write_file(temp / "a2/BOTH.TXT", "2");
    HostMachine m(DriveMap{{'A', temp / "a1", false, {temp / "a1", temp / "a2"}}}, temp.path(), temp / "prog",
                  std::vector<std::string>{}, HostStreams{tty.program_side(), out[1]});
    const auto both = [&] {
        const Result h = m.open("A:\\BOTH.TXT", OPEN_READ);
        std::uint8_t b = 0;
        m.read(h.value, std::span(&b, 1));
        m.close(h.value);
        return static_cast<char>(b);
    };
    EXPECT_EQ(both(), '1');
    char in_drive = '1';
    for (const char* ctrl_f4 : {"\x1b[1;5S", "\x1b[14;5~"}) {
        const std::string sent = std::string(ctrl_f4) + "x";
        ASSERT_EQ(::write(tty.test_side(), sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        EXPECT_EQ(m.read_char_no_echo(), 'x');
        in_drive = in_drive == '1' ? '2' : '1';
        EXPECT_EQ(both(), in_drive) << ctrl_f4 + 1;
    }
}

TEST(HostKeyDecoder, TellsWholeSequencesFromPartOnes) {
    using host::platform::posix::SequenceState;
    EXPECT_EQ(host::platform::posix::sequence_state(""), SequenceState::Incomplete);
    EXPECT_EQ(host::platform::posix::sequence_state("["), SequenceState::Incomplete);
    EXPECT_EQ(host::platform::posix::sequence_state("[1;5"), SequenceState::Incomplete);
    EXPECT_EQ(host::platform::posix::sequence_state("[1;5C"), SequenceState::Complete);
    EXPECT_EQ(host::platform::posix::sequence_state("O"), SequenceState::Incomplete);
    EXPECT_EQ(host::platform::posix::sequence_state("OP"), SequenceState::Complete);
    EXPECT_EQ(host::platform::posix::sequence_state("[["), SequenceState::Incomplete);
    EXPECT_EQ(host::platform::posix::sequence_state("x"), SequenceState::Complete);
    EXPECT_FALSE(host::platform::posix::scan_code_of("[99~"));
    EXPECT_EQ(host::platform::posix::scan_code_of("[1;5S"), host::platform::SCAN_CTRL_F4);
    EXPECT_EQ(host::platform::posix::scan_code_of("[1;2S"), 62) << "other modifiers are not told apart";
}

}  // namespace
}  // namespace dos
