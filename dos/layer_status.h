// The exit statuses the DOS layer gives a program itself, on every
// machine: none of them is a status the programs choose; and what the
// break shows before it ends the program.
#pragma once

#include <cstdint>

namespace dos {

enum : std::uint8_t {
    // The machine could not be set up (a bad drive map, no working
    // directory, no executable path): the program never started.
    SET_UP_FAILED_STATUS = 64,
    // Ctrl-C, Ctrl-Break or the end of redirected input ended the program
    // as DOS's break handling does.
    BREAK_STATUS = 130,
};

// "^C" and a line end on standard output, as DOS's break handling shows.
inline constexpr std::uint8_t BREAK_ECHO[] = {'^', 'C', '\r', '\n'};

}  // namespace dos
