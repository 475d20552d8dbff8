#include "tools/mkdisks/checker_table_offset.h"

#include <algorithm>

#include "diskcheck/byte_order.h"
#include "diskcheck/stamp_field.h"

namespace mkdisks {

namespace {

constexpr std::uint32_t MZ_PAGE = 512;

std::uint16_t le16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return diskcheck::load_le16(bytes.subspan(at).first<2>());
}

}  // namespace

std::optional<std::uint32_t> checker_table_offset(std::span<const std::uint8_t> executable) {
    if (executable.size() >= 6 && executable[0] == 'M' && executable[1] == 'Z') {
        // The load image ends in its last page at the count of bytes that
        // page uses (0: the whole page).
        const std::uint32_t last_page_bytes = le16_at(executable, 2);
        const std::uint32_t pages = le16_at(executable, 4);
        if (pages == 0 || last_page_bytes >= MZ_PAGE) return std::nullopt;
        return pages * MZ_PAGE - (last_page_bytes == 0 ? 0 : MZ_PAGE - last_page_bytes);
    }
    const auto marker = diskcheck::stamp_marker();
    const auto found = std::search(executable.begin(), executable.end(), marker.begin(), marker.end());
    const std::size_t at = static_cast<std::size_t>(found - executable.begin()) + marker.size();
    if (found == executable.end() || executable.size() - at < 4) return std::nullopt;
    const std::uint32_t offset = diskcheck::load_le32(executable.subspan(at).first<4>());
    if (offset == 0) return std::nullopt;  // linked but never stamped
    return offset;
}

}  // namespace mkdisks
