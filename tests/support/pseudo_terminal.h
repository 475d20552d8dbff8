// A pseudo-terminal for tests: the program side is a terminal to isatty()
// and TIOCGWINSZ, and the test reads back every byte written to it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kt_test {

class PseudoTerminal {
  public:
    enum class Mode {
        raw,     // the bytes as written both ways, no line editing or translation
        cooked,  // a user's terminal: line editing, echo, ^C and ^D; output unchanged
    };

    // columns 0 leaves the window size unset.
    explicit PseudoTerminal(unsigned short columns = 80, Mode mode = Mode::raw) {
        termios attributes{};
        ::cfmakeraw(&attributes);
        if (mode == Mode::cooked) {
            attributes.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
            attributes.c_iflag |= ICRNL;
            attributes.c_cc[VINTR] = 3;
            attributes.c_cc[VEOF] = 4;
        }
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        if (::openpty(&master_, &slave_, nullptr, &attributes, columns != 0 ? &size : nullptr) != 0)
            master_ = slave_ = -1;
    }
    ~PseudoTerminal() {
        close_program_side();
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return slave_ >= 0; }
    int program_side() const { return slave_; }
    int test_side() const { return master_; }
    // Once a child holds the program side: the test side then reads the
    // end (EIO) when the child has ended.
    void close_program_side() {
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }

    // The test side for the test to close itself (a hang-up); the terminal
    // no longer closes it.
    int release_test_side() {
        const int fd = master_;
        master_ = -1;
        return fd;
    }
    // Line editing and echo on, as a shell leaves the terminal.
    bool cooked() const {
        termios now{};
        const int fd = slave_ >= 0 ? slave_ : master_;
        return ::tcgetattr(fd, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
    }

    // Everything written so far; waits a little for bytes still on their way.
    std::string drain(int wait_ms = 200) const {
        std::string bytes;
        pollfd fd{master_, POLLIN, 0};
        char chunk[4096];
        while (::poll(&fd, 1, wait_ms) > 0 && (fd.revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
};

// The one line a terminal shows after `bytes`: a carriage return moves
// back to the first column, later characters overwrite earlier ones.
inline std::string screen_line(const std::string& bytes) {
    std::string line;
    std::size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
            continue;
        }
        if (column < line.size()) {
            line[column] = c;
        } else {
            line += c;
        }
        ++column;
    }
    return line;
}

inline bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace kt_test
