// A host file read from its position to its end in two halves at once:
// the page cache hands a file over about a fifth faster to two readers
// than to one, and each reader's caller can work on a block while it is
// still in that processor's cache.
#pragma once

#include <cstdint>
#include <span>

#include "dos/machine.h"

namespace dos::host {

// Below this a second thread costs more than it saves: the file is read in
// one pass.
inline constexpr std::uint64_t HALVES_FROM = std::uint64_t{8} << 20;

// Machine::read_to_end on a host descriptor. The halves meet at a whole
// number of blocks from the start; the upper half goes through a block of
// the same size, page-aligned, of its own. A file that shrinks below the
// meeting point during the read is a read error: what was read of the
// upper half then follows no byte of the file. A file that grows is read
// on to its new end.
Machine::BlockRead read_to_end_in_halves(int fd, std::span<std::uint8_t> buffer, Machine::BlockSink& sink);

}  // namespace dos::host
