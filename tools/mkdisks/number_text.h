// Counts as a maintainer reads them: 1,457,664 bytes, 1 byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mkdisks {

std::string with_commas(std::uint64_t value);

// The count with commas and the unit, "s" added unless it is 1.
std::string counted(std::uint64_t value, std::string_view unit);

}  // namespace mkdisks
