// Notices said beside the program's screen.
#pragma once

#include <string_view>

#include "dos/host/platform/stream.h"

namespace dos::host {

// A notice beside the program's screen, never on it: the window title when
// the error stream is a terminal, else line and a line end on it.
void show_beside_screen(platform::Stream error, std::string_view title, std::string_view line);

}  // namespace dos::host
