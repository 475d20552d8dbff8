// Keys for DOS function 08h from standard input: a terminal's keys as a PC
// keyboard gives them, or the bytes of a pipe or file.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "dos/host/platform/console.h"
#include "dos/host/platform/stream.h"

namespace dos::host {

class KeyboardIn {
  public:
    KeyboardIn(platform::Stream in, platform::Stream out);

    // The next byte; nothing when the program is to end as a break
    // (Ctrl-C on a terminal, the end of input anywhere).
    std::optional<std::uint8_t> next();

    // Whether Ctrl-C has been typed ahead on the terminal, as DOS looks
    // for it at each console output; other keys typed ahead stay for next.
    bool break_typed() { return terminal_input_ && keys_.break_typed(); }

    // Called for Ctrl-F4 on a terminal, which is then no key of the
    // program's.
    void on_disk_change(std::function<void()> change) { disk_change_ = std::move(change); }

    // Puts the terminal back (raw mode is kept from the first key on).
    void restore() { keys_.restore(); }

  private:
    std::optional<std::uint8_t> next_from_terminal();
    std::optional<std::uint8_t> next_from_stream();

    platform::Stream in_;
    bool terminal_input_;
    platform::ConsoleKeys keys_;
    std::deque<std::uint8_t> pending_;  // bytes of keys already read
    bool after_cr_ = false;
    bool ended_ = false;
    std::function<void()> disk_change_;
};

}  // namespace dos::host
