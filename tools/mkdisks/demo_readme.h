// README.TXT of the demo set: a DOS text file (CR LF line ends).
#pragma once

#include <cstdint>
#include <vector>

namespace mkdisks {

std::vector<std::uint8_t> make_demo_readme();

}  // namespace mkdisks
