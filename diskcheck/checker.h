#pragma once

#include <cstdint>

#include "dos/machine.h"

namespace diskcheck {

inline constexpr std::uint8_t EXIT_COMPLETED = 0;
inline constexpr std::uint8_t EXIT_STOPPED = 1;

// The whole program: picks the mode from the command line, runs it and
// gives the exit status. The table lies at database_offset in the
// program's own file, as the environment block names it.
[[nodiscard]] std::uint8_t run_checker(dos::Machine& machine, std::int32_t database_offset);

}  // namespace diskcheck
