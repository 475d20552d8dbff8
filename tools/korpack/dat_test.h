// Whether a KORVAL.DAT would unpack whole, found by unpacking it with the
// installer's own driver and decoder into nothing: no file is written.
// Where it would not, the offset in the file at which its stream goes
// wrong and why, in plain words.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "tools/korpack/dat_unpacker.h"

namespace korpack {

struct DatTest {
    UnpackReport report;
    std::uint64_t file_size = 0;
    // The stream ends with its end code at the end of the file.
    bool whole = false;
    // Where it goes wrong: the end of the file for a stream cut short, the
    // byte that closed a loop, the end code that leaves bytes unread.
    std::uint64_t damage_offset = 0;
    std::string problem;  // empty when whole
};

DatTest test_dat(std::istream& dat);

}  // namespace korpack
