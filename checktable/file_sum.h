// The checker's checksum of one file: the 16-bit byte sum with the last
// byte counted twice, an artefact of the end-of-file test that every
// stored sum carries.
#pragma once

#include <cstdint>

#include "checktable/buffered_stream.h"

namespace checktable {

struct SumResult {
    bool read_error;  // the sum stopped at a failed read and means nothing
    std::uint16_t sum;
};

// Reads the stream from its position to its end; closing it is the
// caller's. An empty file sums to 0. It adds each filled buffer whole, in
// one tight loop (with SSE2 on the host).
[[nodiscard]] SumResult file_sum(BufferedStream& stream);

// The same rule, one byte per call, as the rule is written: the reference
// the buffered form is checked against.
[[nodiscard]] SumResult file_sum_bytewise(BufferedStream& stream);

}  // namespace checktable
