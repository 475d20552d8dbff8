// Byte and cluster counts as a maintainer reads them: 1,457,664.
#pragma once

#include <cstdint>
#include <string>

namespace mkdisks {

std::string with_commas(std::uint64_t value);

}  // namespace mkdisks
