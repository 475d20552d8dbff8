// Where a build moves the installer's data in bulk instead of by 3Fh and
// 40h: the host build, on a machine with bulk paths, copies each
// distribution file in one call (in the kernel where it can) and writes
// KORVAL.LFF's output of many chunks at once (install/host/bulk_moves.cpp);
// INSTALL.EXE never does (install/msdos/bulk_moves.cpp). A move in bulk
// shows the same marks and leaves the same bytes as the plain loops, also
// where a read fails or the disk fills, and ends the program as they do.
#pragma once

#include <cstdint>

#include "install/context.h"

namespace install {

// The blocks of a copy: the most one DOS read or write moves.
inline constexpr std::size_t COPY_BLOCK_SIZE = 65535;

// The rest of source into dest, a progress mark per block of
// COPY_BLOCK_SIZE; false when the build has no bulk path and nothing was
// moved.
bool copy_in_bulk(Context& ctx, std::uint16_t source, std::uint16_t dest);

enum class BulkEnd : std::uint8_t {
    NOT_IN_BULK,  // the build has no bulk path: nothing was read
    END_CODE,     // the stream ended at its end code
    DAMAGED,      // the stream ended without it
};

// KORVAL.DAT's stream, located, unpacked into KORVAL.LFF with a progress
// mark per chunk; every byte decoded is written before this returns.
BulkEnd extract_in_bulk(Context& ctx, std::uint16_t packed, std::uint16_t output);

}  // namespace install
