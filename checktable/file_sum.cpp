#include "checktable/file_sum.h"

namespace checktable {

SumResult file_sum_bytewise(BufferedStream& stream) {
    std::uint16_t sum = 0;
    // The last read finds no data and leaves this as it was, so the last
    // byte is added once more; starting from 0 makes an empty file sum 0.
    std::uint8_t byte = 0;
    while (!stream.eof()) {
        if (!stream.get(byte) && stream.error()) {
            return {true, sum};
        }
        sum = static_cast<std::uint16_t>(sum + byte);
    }
    return {false, sum};
}

}  // namespace checktable
