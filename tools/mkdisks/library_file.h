// The container of KORVAL.LFF: a directory of named resources, then the
// resources back to back.
//
//   0   "LFF" 1Ah, version word 0100h, resource count word
//   8   count entries of 20 bytes: name (12, NUL-filled), offset, size
//       (each 32 bits, offset from the start of the file)
//   ... the resources
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkdisks {

struct Resource {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> make_library_file(const std::vector<Resource>& resources);

}  // namespace mkdisks
