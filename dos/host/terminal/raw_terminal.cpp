#include "dos/host/terminal/raw_terminal.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <string>

#include "dos/layer_status.h"

namespace dos::host {
namespace {

constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler is handed no context, so what it must put back is kept
// here: the one terminal in raw mode at a time, and a window title saved.
struct Armed {
    volatile std::sig_atomic_t on = 0;
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    volatile std::sig_atomic_t title_saved = 0;
    int title_fd = -1;
    bool handlers = false;
    std::array<struct sigaction, ENDING_SIGNALS.size()> previous{};
    bool exit_hook = false;
};

Armed& armed() {
    static Armed state;
    return state;
}

// xterm's title stack: push the icon and window titles, pop them.
constexpr char SAVE_TITLE[] = "\033[22;0t";
constexpr char RESTORE_TITLE[] = "\033[23;0t";

void put_terminal_back() {
    Armed& a = armed();
    if (a.on) {
        ::tcsetattr(a.in_fd, TCSANOW, &a.saved);
        a.on = 0;
    }
    if (a.title_saved) {
        [[maybe_unused]] const ssize_t n = ::write(a.title_fd, RESTORE_TITLE, sizeof RESTORE_TITLE - 1);
        a.title_saved = 0;
    }
}

void on_ending_signal(int signal_number) {
    put_terminal_back();
    if (signal_number == SIGINT) {
        static constexpr char BREAK_TEXT[] = "^C\r\n";
        [[maybe_unused]] const ssize_t n = ::write(armed().out_fd, BREAK_TEXT, sizeof BREAK_TEXT - 1);
        ::_exit(BREAK_STATUS);
    }
    // SA_RESETHAND has put the default action back; it ends the program
    // once this handler returns.
    ::raise(signal_number);
}

// The ending signals and exit() put the terminal back from now on.
void arm_ways_out() {
    Armed& a = armed();
    if (!a.handlers) {
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            ::sigaction(ENDING_SIGNALS[i], &action, &a.previous[i]);
        }
        a.handlers = true;
    }
    if (!a.exit_hook) a.exit_hook = std::atexit(put_terminal_back) == 0;
}

}  // namespace

void set_terminal_title(int fd, std::string_view title) {
    Armed& a = armed();
    if (!a.title_saved) {
        arm_ways_out();
        if (a.out_fd < 0) a.out_fd = fd;
        a.title_fd = fd;
        [[maybe_unused]] const ssize_t n = ::write(fd, SAVE_TITLE, sizeof SAVE_TITLE - 1);
        a.title_saved = 1;
    }
    std::string text = "\033]2;";
    text.append(title);
    text += '\007';
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
}

void catch_break_signal(int out_fd) {
    Armed& a = armed();
    if (!a.on) a.out_fd = out_fd;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

RawTerminal::RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

RawTerminal::~RawTerminal() { restore(); }

bool RawTerminal::enter() {
    if (active_) return true;
    Armed& a = armed();
    if (a.on || ::tcgetattr(in_fd_, &saved_) != 0) return false;

    a.in_fd = in_fd_;
    a.out_fd = out_fd_;
    a.saved = saved_;
    a.on = 1;
    arm_ways_out();

    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(in_fd_, TCSANOW, &raw);
    active_ = true;
    return true;
}

void RawTerminal::restore() {
    if (!active_) return;
    Armed& a = armed();
    if (a.on) {
        ::tcsetattr(a.in_fd, TCSANOW, &a.saved);
        a.on = 0;
    }
    // A saved title is still put back at the end of the program.
    if (!a.title_saved && a.handlers) {
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            ::sigaction(ENDING_SIGNALS[i], &a.previous[i], nullptr);
        }
        a.handlers = false;
    }
    active_ = false;
}

}  // namespace dos::host
