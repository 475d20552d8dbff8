// A pseudo-terminal for tests: the program side is a terminal to isatty()
// and TIOCGWINSZ, and the test reads back every byte written to it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace progress_test {

class PseudoTerminal {
  public:
    explicit PseudoTerminal(unsigned short columns = 80) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        if (name == nullptr) return;
        slave_ = ::open(name, O_RDWR | O_NOCTTY);
        if (slave_ < 0) return;
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);  // the bytes as written, no line-end translation
        ::tcsetattr(slave_, TCSANOW, &raw);
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        ::ioctl(slave_, TIOCSWINSZ, &size);
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return slave_ >= 0; }
    int program_side() const { return slave_; }

    // Everything written so far; waits a little for bytes still on their way.
    std::string drain() {
        std::string bytes;
        pollfd fd{master_, POLLIN, 0};
        char chunk[4096];
        while (::poll(&fd, 1, 200) > 0 && (fd.revents & POLLIN) != 0) {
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

}  // namespace progress_test
