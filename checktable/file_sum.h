// The checker's checksum of one file: the 16-bit byte sum with the last
// byte counted twice, an artefact of the end-of-file test that every
// stored sum carries.
#pragma once

#include <cstdint>

#include "checktable/buffered_stream.h"

namespace diskcheck {

struct SumResult {
    bool read_error;  // the sum stopped at a failed read and means nothing
    std::uint16_t sum;
};

// Reads the stream from its position to its end; closing it is the
// caller's. An empty file sums to 0. On the host it adds whole buffered
// spans at a time; the DOS build takes one byte per call.
[[nodiscard]] SumResult file_sum(BufferedStream& stream);

// The same rule, one byte per call: the DOS build's form, kept on the
// host as the reference the span form is checked against.
[[nodiscard]] SumResult file_sum_bytewise(BufferedStream& stream);

}  // namespace diskcheck
