// The unpacker's one seam for a fast path, FastPath: on the host the flat
// expansions of the block's pairs (flat_fast_path.h), in the DOS build an
// arena of the expansions within the near segment (arena_fast_path.h).
// Each is told of a block's header and body and decodes body bytes
// itself; either way the bytes, marks and writes are the same as the
// plain walk's.
#pragma once

#include "dos/build_target.h"

#if KT_HOST_FAST_PATH
#include "unpack/flat_fast_path.h"
#else
#include "unpack/arena_fast_path.h"
#endif
