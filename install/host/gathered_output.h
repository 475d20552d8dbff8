// The host's writes of KORVAL.LFF: where the machine takes a block of any
// size in one call, the output of many chunks is gathered in the output
// area and written at once; the host's page cache takes 64 MiB in writes of
// 1 MiB in some 60 % of the time it takes in one write per chunk. The mark
// of each chunk waits until the output of the chunks before it is written,
// so the screen and KORVAL.LFF end as INSTALL.EXE's writes in pieces leave
// them, also on a disk that fills.
#pragma once

#include <cstdint>

#include "dos/host/bulk/bulk_io.h"
#include "install/context.h"
#include "unpack/packed_stream.h"

namespace install {

// The located stream into KORVAL.LFF through bulk's block writes; how the
// stream ended, after everything decoded is written.
unpack::StreamEnd extract_gathered(Context& ctx, dos::host::BulkIo& bulk, std::uint16_t packed,
                                   std::uint16_t output);

}  // namespace install
