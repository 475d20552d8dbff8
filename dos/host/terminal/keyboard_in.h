// Keys for DOS function 08h from standard input: a terminal's keys
// translated to what a PC keyboard gives, or the bytes of a pipe or file.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "dos/host/terminal/raw_terminal.h"

namespace dos::host {

class KeyboardIn {
  public:
    KeyboardIn(int in_fd, int out_fd);

    // The next byte; nothing when the program is to end as a break
    // (Ctrl-C on a terminal, the end of input anywhere).
    std::optional<std::uint8_t> next();

    // Whether Ctrl-C has been typed ahead on the terminal, as DOS looks
    // for it at each console output; other keys typed ahead stay for next.
    bool break_typed();

    // Called for Ctrl-F4 on a terminal, which is then no key of the
    // program's.
    void on_disk_change(std::function<void()> change) { disk_change_ = std::move(change); }

    // Puts the terminal back (raw mode is kept from the first key on).
    void restore() { terminal_.restore(); }

  private:
    std::optional<std::uint8_t> next_from_terminal();
    std::optional<std::uint8_t> next_from_stream();
    // One byte, waiting at most timeout_ms (-1: for ever); nothing at the
    // end of input or when the time runs out.
    std::optional<std::uint8_t> read_byte(int timeout_ms);

    int in_fd_;
    bool terminal_input_;
    RawTerminal terminal_;
    std::deque<std::uint8_t> pending_;  // keys already translated
    std::deque<std::uint8_t> typed_;    // bytes read ahead from the terminal
    bool after_cr_ = false;
    bool ended_ = false;
    std::function<void()> disk_change_;
};

}  // namespace dos::host
