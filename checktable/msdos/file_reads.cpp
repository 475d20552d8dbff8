// How DISKCHEK.EXE reads and sums a file: a refill is one 3Fh call, and a
// filled buffer is added in a plain loop.
#include <cstddef>
#include <span>

#include "checktable/buffered_stream.h"
#include "checktable/file_sum.h"
#include "checktable/sum_loop.h"

namespace checktable {

namespace {

// A 32-bit total is the 16-bit code's natural width; only its low 16
// bits matter.
using Total = std::uint32_t;

// Eight bytes a pass, a load and an add each, and one test a pass.
Total byte_total(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    Total total = 0;
    for (; n >= 8; n -= 8, p += 8) {
        total += p[0];
        total += p[1];
        total += p[2];
        total += p[3];
        total += p[4];
        total += p[5];
        total += p[6];
        total += p[7];
    }
    for (; n > 0; --n) total += *p++;
    return total;
}

}  // namespace

bool fill_buffer(dos::Machine& machine, std::uint16_t handle, std::span<std::uint8_t> buffer,
                 std::size_t& count) {
    const dos::Result result = machine.read(handle, buffer);
    count = result.value;
    return result.ok();
}

SumResult file_sum(BufferedStream& stream) { return sum_buffered<Total>(stream, byte_total); }

}  // namespace checktable
