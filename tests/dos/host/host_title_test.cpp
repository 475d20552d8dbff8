// A disk change on a terminal shows in its window title; the title the
// terminal had is saved at the first change and put back on every way the
// program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <functional>

#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/pseudo_terminal.h"

namespace dos {
namespace {

using testing::ScratchFolder;

constexpr std::string_view SAVE = "\033[22;0t";
constexpr std::string_view RESTORE = "\033[23;0t";

struct WayOut {
    const char* name;
    std::function<void(HostMachine&)> end;  // in the child, after the disk change
    int signal;                             // sent by the parent once the title shows; 0: none
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class TerminalTitle : public ::testing::TestWithParam<WayOut> {};

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_P(TerminalTitle, IsPutBackAsItWasWhenTheProgramEnds) {
    ScratchFolder temp;
    testing::write_file(temp / "disk1/ONE.TXT", "1");
    testing::write_file(temp / "disk2/TWO.TXT", "2");
    kt_test::PseudoTerminal terminal(0);
    ASSERT_TRUE(terminal.ok());
    const int master = terminal.test_side();
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    const int null_out = ::open("/dev/null", O_WRONLY);

    const pid_t pid = testing::start_child([&] {
        ::dup2(terminal.program_side(), 2);
        ::close(master);
        ::close(keys[1]);
        const MappedDrive a{'A', temp / "disk1", false, {temp / "disk1", temp / "disk2"}};
        HostMachine m(DriveMap{a}, temp.path(), temp / "prog", {}, {keys[0], null_out});
        const Result h = m.open("A:\\TWO.TXT", OPEN_READ);
        if (!h.ok()) ::_exit(98);
        m.close(h.value);
        GetParam().end(m);
    });
    terminal.close_program_side();
    ::close(keys[0]);
    if (GetParam().signal == 0) ::close(keys[1]);  // the end of input, should a way out read

    std::string shown;
    bool signalled = false;
    for (int idle = 0; idle < 100;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            ++idle;
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // every slave closed: the child has ended
        shown.append(buffer, static_cast<std::size_t>(n));
        if (!signalled && GetParam().signal != 0 && shown.find("disk2\007") != std::string::npos) {
            ::kill(pid, GetParam().signal);
            signalled = true;
        }
    }
    const testing::ChildEnd end = testing::wait_child(pid);
    if (GetParam().signal != 0) ::close(keys[1]);
    ::close(null_out);

    EXPECT_NE(end.code, 98) << "no disk change";
    EXPECT_EQ(shown.rfind(std::string(SAVE) + "\033]2;A: disk2\007", 0), 0u)
        << ::testing::PrintToString(shown);
    EXPECT_EQ(count(shown, SAVE), 1u);
    EXPECT_EQ(count(shown, RESTORE), 1u) << ::testing::PrintToString(shown);
    EXPECT_GT(shown.find(RESTORE), shown.find("disk2\007"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TerminalTitle,
    ::testing::Values(WayOut{"terminate", [](HostMachine& m) { m.terminate(0); }, 0},
                      WayOut{"end_of_input", [](HostMachine& m) { m.read_char_no_echo(); }, 0},
                      WayOut{"break", [](HostMachine& m) { m.read_char_no_echo(); }, SIGINT},
                      WayOut{"terminated", [](HostMachine& m) { m.read_char_no_echo(); }, SIGTERM},
                      WayOut{"hung_up", [](HostMachine& m) { m.read_char_no_echo(); }, SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dos
