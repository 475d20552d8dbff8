// How the unpacking stage hands each chunk's output to DOS. INSTALL.EXE
// writes it in pieces of 32,768 bytes; the host build, whose machine takes
// a block of any size in one call, writes it at once. Either way a chunk's
// output is written before the next chunk's mark is shown, so a disk that
// fills stops the install after the same marks with the same bytes in
// KORVAL.LFF.
#pragma once

#include <cstdint>

#include "dos/build_target.h"

namespace install {

enum class ChunkWrites : std::uint8_t {
    IN_PIECES,  // writes of 32,768 bytes and one of the rest
#if KT_HOST_FAST_PATH
    AT_ONCE,  // one write, or one each time the output area fills
#endif
};

#if KT_HOST_FAST_PATH
inline constexpr ChunkWrites BUILD_CHUNK_WRITES = ChunkWrites::AT_ONCE;
#else
inline constexpr ChunkWrites BUILD_CHUNK_WRITES = ChunkWrites::IN_PIECES;
#endif

}  // namespace install
