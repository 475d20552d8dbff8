// Host fast path of a block's body, in two passes over a batch of raw
// bytes: first every raw byte's flat expansion is copied out with one copy
// of fixed size, then the run layer walks what came out, with whole copies
// for literal runs and fills for repeats. A command that moves the pair
// layer is traced back to the raw byte that made it. Inside a long literal
// run the expansions go straight into the output window instead.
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
// `raw` and writes only through `out`.
FastBodyResult decode_body_fast(const FlatExpansions& flat, std::uint8_t escape,
                                std::span<const std::uint8_t> raw, RunLayer& run, OutputWindow& out);

}  // namespace unpack
