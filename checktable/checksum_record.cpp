/*
 * Converts a record between its fields and the 130 bytes it takes on file, the path first and the
 * sum in the last two bytes, low byte first.
 */
#include "checktable/checksum_record.h"

#include "dos/little_endian.h"

namespace checktable {

bool ChecksumRecord::set_path(std::string_view text) {
    // At 127 characters a path still has its NUL; at 128 it is refused.
    if (text.size() >= PATH_SIZE) {
        return false;
    }
    path.fill(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        path[i] = static_cast<std::uint8_t>(text[i]);
    }
    return true;
}

std::string_view ChecksumRecord::path_text() const {
    std::size_t length = 0;
    // The length test comes first, so a field without a NUL is not read past its end.
    while (length < PATH_SIZE && path[length] != 0) {
        ++length;
    }
    return {reinterpret_cast<const char*>(path.data()), length};
}

void ChecksumRecord::encode(std::span<std::uint8_t, SIZE> bytes) const {
    for (std::size_t i = 0; i < PATH_SIZE; ++i) {
        bytes[i] = path[i];
    }
    dos::store_le16(bytes.last<SUM_SIZE>(), sum);
}

ChecksumRecord ChecksumRecord::decode(std::span<const std::uint8_t, SIZE> bytes) {
    ChecksumRecord record;
    for (std::size_t i = 0; i < PATH_SIZE; ++i) {
        record.path[i] = bytes[i];
    }
    record.sum = dos::load_le16(bytes.last<SUM_SIZE>());
    return record;
}

}  // namespace checktable
