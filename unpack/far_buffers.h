// The DOS build's view of the installer's large buffers: each a segment
// of its own, reached through dos/msdos's far view and cursors
// (buffer_span.h picks them for the DOS build).
#pragma once

#include "dos/msdos/far_buffer_span.h"
#include "dos/msdos/far_cursor.h"

namespace unpack {

template <typename Byte>
using BufferSpan = dos::FarBufferSpan<Byte>;

using BufferReader = dos::FarReader;
using BufferWriter = dos::FarWriter;

}  // namespace unpack
