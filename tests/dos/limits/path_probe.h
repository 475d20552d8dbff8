// A table of DOS service calls on long paths, written so that the same
// code runs as a DOS program in DOSBox and on the host's and the simulated
// PC's machines: each answers a line, and the three must agree.
//
// The drive holds LEVEL_01\LEVEL_02\...\LEVEL_12 (each level 9 characters
// of path more), with a file F.TXT in each; the probe starts at its root.
#pragma once

#include <cstddef>
#include <span>

#include "dos/machine.h"

namespace dos::testing {

inline constexpr int PROBE_DEPTH = 12;

// The lines, one a case ("open 7: ok", "mkdir 8: 3"), into out; how many
// bytes they take. Changes made on the way are undone where DOS lets them.
std::size_t probe_path_limits(Machine& machine, std::span<char> out);

}  // namespace dos::testing
