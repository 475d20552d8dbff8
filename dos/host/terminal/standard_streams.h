// The process's standard descriptors made safe for a DOS program before it
// starts.
#pragma once

#include <string_view>

namespace dos::host {

// Host descriptors 0 to 2 that are closed get the null device, so that no
// file the program opens later lands on a standard handle and takes the
// console's bytes (output there is lost, input from there is its end).
// SIGPIPE is ignored: a reader that goes away costs console output only,
// as a DOS program never learns that its output went nowhere.
void prepare_standard_streams();

// A notice beside the program's screen, never on it: the window title when
// the error stream is a terminal, else line and a line end on it.
void show_beside_screen(int error, std::string_view title, std::string_view line);

}  // namespace dos::host
