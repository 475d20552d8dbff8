// The POSIX terminal: termios raw mode, the keys as a terminal sends them
// (UTF-8 and escape sequences), xterm's title stack, and the signals that
// end a program. A signal handler is handed no context, so what it must put
// back lives in one record of this file.
#include "dos/host/platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "dos/host/platform/posix/key_decoder.h"
#include "dos/host/platform/utf8.h"
#include "dos/layer_status.h"

namespace dos::host::platform {
namespace {

constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler puts back: the one terminal in raw mode at a time,
// and a window title saved.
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
        [[maybe_unused]] const ssize_t n = ::write(armed().out_fd, BREAK_ECHO, sizeof BREAK_ECHO);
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

// Raw, unechoed input from a terminal, put back as it was found.
class RawTerminal {
  public:
    RawTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
    ~RawTerminal() { restore(); }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Switches in_fd to raw input (output processing is left alone); false
    // when in_fd is no terminal. Does nothing when already raw.
    bool enter();
    void restore();
    [[nodiscard]] bool active() const { return active_; }

  private:
    int in_fd_;
    int out_fd_;
    bool active_ = false;
    termios saved_{};
};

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

// An ESC not followed by more within this time was the Esc key itself.
constexpr int ESCAPE_WAIT_MS = 50;
constexpr std::size_t LONGEST_SEQUENCE = 16;

constexpr std::uint8_t CTRL_C = 0x03;
constexpr std::uint8_t ESCAPE = 0x1B;

Key character(std::string text) { return Key{Key::Kind::Character, std::move(text), 0}; }
Key character(std::uint8_t b) { return character(std::string(1, static_cast<char>(b))); }
Key end_of_input() { return Key{Key::Kind::End, {}, 0}; }

}  // namespace

struct ConsoleKeys::State {
    State(int in, int out) : in_fd(in), terminal(in, out) {}

    // One byte, waiting at most timeout_ms (-1: for ever); nothing at the
    // end of input or when the time runs out.
    std::optional<std::uint8_t> read_byte(int timeout_ms);
    Key next_key();

    int in_fd;
    RawTerminal terminal;
    std::deque<std::uint8_t> typed;  // bytes read ahead
    std::deque<Key> pending;         // keys already read
    bool ended = false;
};

std::optional<std::uint8_t> ConsoleKeys::State::read_byte(int timeout_ms) {
    if (!typed.empty()) {
        const std::uint8_t b = typed.front();
        typed.pop_front();
        return b;
    }
    if (ended) return std::nullopt;
    if (timeout_ms >= 0) {
        pollfd p{in_fd, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
    }
    std::uint8_t b = 0;
    ssize_t n;
    do {
        n = ::read(in_fd, &b, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) {
        ended = true;
        return std::nullopt;
    }
    return b;
}

Key ConsoleKeys::State::next_key() {
    for (;;) {
        const std::optional<std::uint8_t> b = read_byte(-1);
        if (!b) return end_of_input();
        if (*b >= 0x80) {
            // The terminal sends characters in UTF-8, as it is shown them.
            std::string text(1, static_cast<char>(*b));
            while (text.size() < utf8_length(*b)) {
                const std::optional<std::uint8_t> more = read_byte(ESCAPE_WAIT_MS);
                if (!more) break;
                if (!utf8_continues(*more)) {
                    typed.push_front(*more);  // the next key, not part of this one
                    break;
                }
                text += static_cast<char>(*more);
            }
            if (ended) return end_of_input();
            return character(std::move(text));
        }
        if (*b != ESCAPE) return character(*b);

        std::string sequence;
        while (sequence.size() < LONGEST_SEQUENCE &&
               posix::sequence_state(sequence) == posix::SequenceState::Incomplete) {
            const std::optional<std::uint8_t> more = read_byte(ESCAPE_WAIT_MS);
            if (!more) break;
            sequence += static_cast<char>(*more);
        }
        if (ended) return end_of_input();
        if (sequence.empty()) return character(ESCAPE);
        if (const std::optional<std::uint8_t> scan = posix::scan_code_of(sequence)) {
            return Key{Key::Kind::Scan, {}, *scan};
        }
        if (sequence[0] != '[' && sequence[0] != 'O') {
            // Esc and then a key typed at once (or Alt with it): both count,
            // but a Ctrl-C is the break alone.
            const auto second = static_cast<std::uint8_t>(sequence[0]);
            if (second == CTRL_C) return character(CTRL_C);
            pending.push_back(character(second));
            return character(ESCAPE);
        }
        // A sequence of a key the PC keyboard does not have: dropped.
    }
}

ConsoleKeys::ConsoleKeys(Stream in, Stream out)
    : state_(std::make_unique<State>(static_cast<int>(in.native()), static_cast<int>(out.native()))) {}

ConsoleKeys::~ConsoleKeys() = default;

Key ConsoleKeys::next() {
    if (!state_->pending.empty()) {
        Key key = std::move(state_->pending.front());
        state_->pending.pop_front();
        return key;
    }
    state_->terminal.enter();
    return state_->next_key();
}

bool ConsoleKeys::break_typed() {
    constexpr std::size_t MOST_TYPED_AHEAD = 256;
    State& s = *state_;
    if (!s.terminal.active()) return false;
    while (s.typed.size() < MOST_TYPED_AHEAD) {
        pollfd p{s.in_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
        std::uint8_t b = 0;
        if (::read(s.in_fd, &b, 1) != 1) break;
        s.typed.push_back(b);
    }
    for (std::uint8_t b : s.typed) {
        if (b == CTRL_C) return true;
    }
    return false;
}

void ConsoleKeys::restore() { state_->terminal.restore(); }

void set_window_title(Stream stream, std::string_view title) {
    const int fd = static_cast<int>(stream.native());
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

void end_on_break(Stream out) {
    Armed& a = armed();
    if (!a.on) a.out_fd = static_cast<int>(out.native());
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace dos::host::platform
