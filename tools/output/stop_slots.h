// The table behind StopCleanup, which the stopping handler of each system
// reads (stop_cleanup_posix.cpp, stop_cleanup_windows.cpp) while the
// program fills it (stop_cleanup.cpp).
#pragma once

#include <atomic>
#include <filesystem>

#include "tools/output/stop_cleanup.h"

namespace kt_output::stop_slots {

inline constexpr int FREE = 0;
inline constexpr int FILLING = 1;  // being written: the handler passes it by
inline constexpr int A_FILE = 2;
inline constexpr int A_FOLDER = 3;

struct Slot {
    std::atomic<int> state{FREE};
    std::filesystem::path::value_type path[4096] = {};  // absolute, ended by a zero
};

// Made before the program runs, not on the first call: a handler may come
// while that call is under way.
Slot* slots();
std::atomic<bool>& result_placed();

// The system's handlers, set up by the first remember().
void set_up_handlers();

}  // namespace kt_output::stop_slots
