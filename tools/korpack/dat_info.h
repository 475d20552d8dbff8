// What `korpack info` reports of a KORVAL.DAT: its header fields and what
// its stream unpacks to, found without unpacking it.
#pragma once

#include <istream>

#include "tools/korpack/dat_unpacker.h"

namespace korpack {

// The same report unpack_dat gives for the file, output_bytes included.
UnpackReport measure_dat(std::istream& dat);

}  // namespace korpack
