// The DOS build's fast path behind the unpacker's seam (fast_path.h): the
// expansions of the block's codes in an arena within the near segment,
// laid out when the body begins, so it needs no word of the definitions,
// and handed on whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/arena_body.h"
#include "unpack/arena_expansions.h"
#include "unpack/buffer_span.h"
#include "unpack/output_window.h"
#include "unpack/pair_table.h"
#include "unpack/run_layer.h"

namespace unpack {

class FastPath {
  public:
    void header_begins(std::uint8_t) {}
    void defined(const PairTable&, std::uint8_t, std::uint8_t, std::uint8_t) {}
    void body_begins(const PairTable& table, std::uint8_t escape) { arena_.begin_block(table, escape); }
    std::size_t take(ConstBuffer raw, const PairTable&, std::uint8_t, RunLayer& run, OutputWindow& out,
                     RunSignal& signal) {
        return decode_body_arena(arena_, raw, run, out, signal);
    }
    [[nodiscard]] ConstBuffer held(std::uint8_t code, std::uint16_t chain, std::uint32_t idle) const {
        return arena_.held(code, chain, idle);
    }

  private:
    ArenaExpansions arena_;
};

}  // namespace unpack
