// The host's fast path behind the unpacker's seam (fast_path.h): the flat
// expansions of the block's pairs, and body bytes decoded over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "unpack/buffer_span.h"
#include "unpack/fast_body.h"
#include "unpack/flat_expansions.h"
#include "unpack/output_window.h"
#include "unpack/pair_layer.h"
#include "unpack/pair_table.h"
#include "unpack/run_layer.h"

namespace unpack {

class FastPath {
  public:
    // Told when a block's header resets the table, each definition before
    // the table takes it, then the whole table once its body begins.
    void header_begins(std::uint8_t escape) { flat_.begin_header(escape); }
    void defined(const PairTable& table, std::uint8_t code, std::uint8_t left, std::uint8_t right) {
        flat_.defined(table, code, left, right);
    }
    void body_begins(const PairTable& table, std::uint8_t) { flat_.begin_body(table); }

    // Body bytes it decodes itself, from the start of `raw`; the byte it
    // stops at goes the plain way. A command that moves the pair layer
    // ends it, and is left in `signal`.
    std::size_t take(ConstBuffer raw, const PairTable&, std::uint8_t escape, RunLayer& run, OutputWindow& out,
                     RunSignal& signal) {
        const FastBodyResult result = decode_body_fast(flat_, escape, raw.host_bytes(), run, out);
        signal = result.signal;
        return result.taken;
    }

    // The expansion of a pair held flat, empty when it must be walked. It
    // goes to the run layer whole, so it is used only where the walk's
    // checks, its chain now at `chain` and its idle commands at `idle`,
    // would not have fired inside it: its chain of pairs stays below the
    // limit (each pair adds a byte at least, so a chain is shorter than
    // the expansion), and its at most SLOT bytes cannot be enough commands
    // that output nothing to pass theirs.
    [[nodiscard]] ConstBuffer held(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) {
        flat_.lay_out_now(code);
        const std::uint8_t length = flat_.length(code);
        if (length == 0 || std::size_t{chain} + length - 1 > MAX_CHAIN ||
            idle + FlatExpansions::SLOT > MAX_IDLE_COMMANDS) {
            return {};
        }
        return std::span(flat_.bytes(code), length);
    }

  private:
    FlatExpansions flat_;
};

}  // namespace unpack
