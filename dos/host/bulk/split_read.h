// A host file read from its position to its end by several readers at
// once: the page cache hands a file over about 1.3 times as fast to two
// readers as to one, and about twice as fast to four, and each reader's
// caller works on a block while it is still in that processor's cache.
#pragma once

#include <cstdint>
#include <span>

#include "dos/host/bulk/bulk_io.h"
#include "dos/host/platform/file.h"

namespace dos::host {

// The least a reader of its own is worth, and the most readers a read gets.
inline constexpr std::uint64_t PART_FROM = std::uint64_t{4} << 20;
inline constexpr unsigned MOST_READERS = 4;

// How many readers take `bytes`: one a part of PART_FROM or more, no more
// than the processors this process may run on, and MOST_READERS at most.
[[nodiscard]] unsigned readers_for(std::uint64_t bytes);

// BulkIo::read_to_end on a host file. The parts meet at whole
// blocks from the start; each reader but the caller's goes through a
// page-aligned block of its own, of the same size. A file that shrinks
// below the start of the last part during the read is a read error: what
// was read behind the gap then follows no byte of the file. A file that
// grows is read on to its new end.
BlockRead read_to_end_in_parts(platform::File& file, std::span<std::uint8_t> buffer, BlockSink& sink);

}  // namespace dos::host
