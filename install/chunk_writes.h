// How the unpacking stage hands each chunk's output to DOS. INSTALL.EXE
// writes it at the chunk's end in pieces of 32,768 bytes. The host build,
// whose machine takes a block of any size in one call, gathers the output
// of many chunks and writes the whole output area at once: the host's page
// cache takes 64 MiB in writes of 1 MiB in some 60 % of the time it takes
// in one write per chunk. Its marks wait for the output before them, so either
// way a chunk's mark is shown only once the output of every chunk before
// it is written, and a disk that fills stops the install after the same
// marks with the same bytes in KORVAL.LFF.
#pragma once

#include <cstdint>

#include "dos/build_target.h"

namespace install {

enum class ChunkWrites : std::uint8_t {
    IN_PIECES,  // writes of 32,768 bytes and one of the rest, every chunk
#if KT_HOST_FAST_PATH
    GATHERED,  // one write each time the output area fills, and one at the end
#endif
};

#if KT_HOST_FAST_PATH
inline constexpr ChunkWrites BUILD_CHUNK_WRITES = ChunkWrites::GATHERED;
#else
inline constexpr ChunkWrites BUILD_CHUNK_WRITES = ChunkWrites::IN_PIECES;
#endif

}  // namespace install
