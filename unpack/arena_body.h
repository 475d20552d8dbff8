// The DOS build's fast path over a block's body: each raw byte's
// expansion, laid out in the arena when the body begins, goes to the run
// layer whole; inside a literal run the arena's own loop takes the bytes
// (ArenaExpansions::copy_literals). Runs reach the window through a
// WindowCursor, a run at a time.
#pragma once

#include <cstddef>

#include "unpack/arena_expansions.h"
#include "unpack/buffer_span.h"
#include "unpack/output_window.h"
#include "unpack/run_layer.h"

namespace unpack {

// Decodes body bytes of a block with definitions until the raw bytes are
// used up, a command signals the pair layer (after the raw byte that gave
// it, whose expansion is decoded to its end unless the end code came), or
// a byte comes that the arena does not hold (an expansion not held, or an
// escape as the last raw byte), which is left to the plain walk. Returns
// the raw bytes taken.
std::size_t decode_body_arena(ArenaExpansions& arena, ConstBuffer raw, RunLayer& run, OutputWindow& out,
                              RunSignal& signal);

}  // namespace unpack
