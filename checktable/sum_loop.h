// The file sum over the stream's buffer, for both builds: each filled
// buffer added whole by the build's byte total, the read that finds nothing
// adding the last byte once more.
#pragma once

#include <cstdint>
#include <span>

#include "checktable/buffered_stream.h"
#include "checktable/file_sum.h"

namespace checktable {

// byte_total(bytes) gives a total of Total's width, of which only the low
// 16 bits matter.
template <typename Total, typename ByteTotal>
SumResult sum_buffered(BufferedStream& stream, ByteTotal&& byte_total) {
    Total total = 0;
    std::uint8_t last = 0;
    while (!stream.eof()) {
        const std::span<const std::uint8_t> bytes = stream.take_buffered();
        if (!bytes.empty()) {
            total = static_cast<Total>(total + byte_total(bytes));
            last = bytes.back();
        } else if (stream.eof()) {
            // The read that found nothing: the last byte once more.
            total = static_cast<Total>(total + last);
        } else {
            return {true, static_cast<std::uint16_t>(total)};
        }
    }
    return {false, static_cast<std::uint16_t>(total)};
}

}  // namespace checktable
