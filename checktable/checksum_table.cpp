/*
 * Converts the table's head between its fields and 34 bytes on file, the count in bytes 0 and 1
 * and the label from byte 2 on.
 */
#include "checktable/checksum_table.h"

#include "dos/little_endian.h"

namespace checktable {

void ChecksumTable::set_label(std::string_view text) {
    // Clears what a longer earlier label would leave behind the new text.
    label.fill(0);
    for (std::size_t i = 0; i < text.size() && i < LABEL_SIZE; ++i) {
        label[i] = static_cast<std::uint8_t>(text[i]);
    }
}

std::string_view ChecksumTable::label_text() const {
    std::size_t length = 0;
    // A label of all 32 bytes has no NUL, so the bound ends the scan.
    while (length < LABEL_SIZE && label[length] != 0) {
        ++length;
    }
    return {reinterpret_cast<const char*>(label.data()), length};
}

void ChecksumTable::encode(std::span<std::uint8_t, HEAD_SIZE> bytes) const {
    dos::store_le16(bytes.first<COUNT_SIZE>(), count);
    for (std::size_t i = 0; i < LABEL_SIZE; ++i) {
        bytes[COUNT_SIZE + i] = label[i];
    }
}

ChecksumTable ChecksumTable::decode(std::span<const std::uint8_t, HEAD_SIZE> bytes) {
    ChecksumTable table;
    table.count = dos::load_le16(bytes.first<COUNT_SIZE>());
    for (std::size_t i = 0; i < LABEL_SIZE; ++i) {
        table.label[i] = bytes[COUNT_SIZE + i];
    }
    return table;
}

}  // namespace checktable
