// The one way to the installer's two large buffers, copy_buffer and the
// read buffer, and to the bytes the unpacker is fed. On the host a view is
// a plain span (near_buffers.h); the DOS build keeps each large buffer in
// a segment of its own and takes the far view of
// dos/msdos/far_buffer_span.h instead (far_buffers.h), with the same
// operations and no host_bytes(). BufferReader and BufferWriter are the
// cursors a fast path reads and writes such a buffer with, a byte or a
// whole run at a time (dos/msdos/far_cursor.h in the DOS build).
#pragma once

#include <cstdint>

#include "dos/build_target.h"

#if KT_NEAR_SEGMENT
#include "unpack/far_buffers.h"
#else
#include "unpack/near_buffers.h"
#endif

namespace unpack {

using Buffer = BufferSpan<std::uint8_t>;
using ConstBuffer = BufferSpan<const std::uint8_t>;

}  // namespace unpack
