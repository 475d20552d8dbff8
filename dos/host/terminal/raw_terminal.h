// Raw, unechoed keys from a terminal, and the terminal put back on every
// way out: restore(), destruction, exit(), and the signals that end a
// program (SIGINT then ends it as a break: "^C", a line end, status 130).
// A window title set by the program is put back the same ways.
#pragma once

#include <termios.h>

#include <string_view>

namespace dos::host {

class RawTerminal {
  public:
    RawTerminal(int in_fd, int out_fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Switches in_fd to raw input (output processing is left alone); false
    // when in_fd is no terminal. Does nothing when already raw.
    bool enter();
    // Puts the terminal back as it was found.
    void restore();

    [[nodiscard]] bool active() const { return active_; }

  private:
    int in_fd_;
    int out_fd_;
    bool active_ = false;
    termios saved_{};
};

// From now on SIGINT ends the process as DOS's break does, also while no
// terminal is raw: "^C" and a line end on out_fd, exit status 130. For a
// program's own process; RawTerminal keeps it while it is raw.
void catch_break_signal(int out_fd);

// Sets the window title of the terminal on fd; the title it had is saved
// at the first change (xterm's title stack) and put back on exit() and the
// signals that end the program.
void set_terminal_title(int fd, std::string_view title);

}  // namespace dos::host
