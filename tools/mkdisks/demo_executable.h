// KORVAL.0 of the demo set: a small but genuine MZ program. Under DOS it
// prints one line saying it stands in for the game, and ends.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdisks {

std::vector<std::uint8_t> make_demo_executable();

}  // namespace mkdisks
