// Host fast path of a block's body. Inside a literal run each raw byte's
// flat expansion goes to the window with one copy of fixed size, escapes
// included; between commands a byte whose expansion is whole short
// commands puts out what they output, the same way. Any other byte is one
// item, its expansion or the byte an escape guards, for the run layer's
// commands, run in a loop of the fast path's own over the run layer's
// state and written straight to the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "unpack/flat_expansions.h"
#include "unpack/output_window.h"
#include "unpack/run_layer.h"

namespace unpack {

struct FastBodyResult {
    std::size_t taken;  // raw bytes used up
    RunSignal signal;   // what the run layer asked of the pair layer
};

// Decodes body bytes of a block with definitions until the raw bytes are
// used up, a signal comes (after the raw byte that gave it), or a byte the
// fast path does not hold comes next (an expansion not held, or an escape
// as the last raw byte), which is left to the plain walk. It reads only
// `raw` and writes only through `out`; it lays out the pairs it meets.
FastBodyResult decode_body_fast(FlatExpansions& flat, std::uint8_t escape, std::span<const std::uint8_t> raw,
                                RunLayer& run, OutputWindow& out);

}  // namespace unpack
