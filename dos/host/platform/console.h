// A terminal as a PC's keyboard and screen: raw keys, the window title,
// and the terminal put back on every way out of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/host/platform/stream.h"

namespace dos::host::platform {

// Ctrl-F4, which the layer keeps for itself: it changes disks.
inline constexpr std::uint8_t SCAN_CTRL_F4 = 0x61;

// One key as the keyboard gave it.
struct Key {
    enum class Kind : std::uint8_t {
        Character,  // text: one character in UTF-8 (possibly malformed), control characters included
        Scan,       // scan: a cursor or function key as the PC's scan code
        End,        // the input has ended
    };
    Kind kind;
    std::string text;
    std::uint8_t scan = 0;
};

// The keys of a terminal, unechoed, one at a time; the terminal is put
// back as it was found by restore(), destruction, exit() and the signals
// that end a program. A key the PC keyboard lacks is dropped.
class ConsoleKeys {
  public:
    ConsoleKeys(Stream in, Stream out);
    ~ConsoleKeys();
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;

    // The next key; the terminal is raw from the first call on.
    Key next();
    // Whether Ctrl-C has been typed ahead, without waiting; the other keys
    // typed ahead stay for next(). Before the first key the terminal is
    // not raw, and a typed Ctrl-C is the platform's own break.
    bool break_typed();
    void restore();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// From now on the platform's break (Ctrl-C, Ctrl-Break) ends the process as
// DOS's break does, also while no terminal is raw: "^C" and a line end on
// out, status 130.
void end_on_break(Stream out);

// The window title of the terminal behind stream; the title it had is
// saved at the first change and put back on exit() and the signals that
// end the program.
void set_window_title(Stream stream, std::string_view title);

}  // namespace dos::host::platform
