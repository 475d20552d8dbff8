// Where a checker's table lies, read from the checker's own bytes.
#include <algorithm>

#include "diskcheck/checker.h"
#include "diskcheck/stamp_field.h"
#include "dos/little_endian.h"

namespace diskcheck {

std::uint32_t load_image_length(std::span<const std::uint8_t> executable) {
    constexpr std::size_t HEADER_FIELDS = 6;
    if (executable.size() < HEADER_FIELDS || executable[0] != 'M' || executable[1] != 'Z') return 0;
    const std::uint16_t last_page = dos::load_le16(executable.subspan(2).first<2>());
    const std::uint16_t pages = dos::load_le16(executable.subspan(4).first<2>());
    if (pages == 0) return 0;
    // A last page of 0 bytes is a whole one.
    return (pages - 1u) * 512u + (last_page == 0 ? 512u : last_page);
}

TablePosition table_position(std::span<const std::uint8_t> executable) {
    if (executable.size() >= 2 && executable[0] == 'M' && executable[1] == 'Z') {
        const std::uint32_t image = load_image_length(executable);
        if (image == 0 || image > executable.size()) return {false, 0};
        return {true, image};
    }
    const auto marker = stamp_marker();
    const auto found = std::search(executable.begin(), executable.end(), marker.begin(), marker.end());
    if (found == executable.end()) return {false, 0};
    const std::size_t at = static_cast<std::size_t>(found - executable.begin()) + marker.size();
    constexpr std::size_t VALUE_SIZE = sizeof(StampField::value);
    if (executable.size() - at < VALUE_SIZE) return {false, 0};
    const std::uint32_t offset = dos::load_le32(executable.subspan(at).first<VALUE_SIZE>());
    if (offset == 0) return {false, 0};  // linked but never stamped
    return {true, offset};
}

}  // namespace diskcheck
