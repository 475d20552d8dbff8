// The host build's moves through the host machine's bulk paths; a machine
// without them (the simulated PC) gets INSTALL.EXE's reads and writes.
#include "install/bulk_moves.h"

#include <cstddef>

#include "dos/host/bulk/bulk_io.h"
#include "install/file_services.h"
#include "install/host/gathered_output.h"
#include "install/messages.h"

namespace install {

bool copy_in_bulk(Context& ctx, std::uint16_t source, std::uint16_t dest) {
    dos::host::BulkIo* bulk = dos::host::bulk_io_of(ctx.machine);
    if (bulk == nullptr) return false;
    // The copy has the outcome of INSTALL.EXE's loop; the marks of the
    // blocks it copied come before its failure, as the loop shows them.
    const Buffer block = ctx.buffers.copy_buffer().first(COPY_BLOCK_SIZE);
    const dos::host::BlockCopy copy = bulk->copy_blocks(source, dest, block.for_dos());
    for (std::size_t i = 0; i < copy.blocks; ++i) print_message(ctx, ctx.layout.progress_mark);
    if (copy.read_failed) fail_read(ctx, source);
    if (copy.write_failed) fail_write(ctx, dest);
    return true;
}

BulkEnd extract_in_bulk(Context& ctx, std::uint16_t packed, std::uint16_t output) {
    dos::host::BulkIo* bulk = dos::host::bulk_io_of(ctx.machine);
    if (bulk == nullptr) return BulkEnd::NOT_IN_BULK;
    return extract_gathered(ctx, *bulk, packed, output) == unpack::StreamEnd::END_CODE ? BulkEnd::END_CODE
                                                                                       : BulkEnd::DAMAGED;
}

}  // namespace install
