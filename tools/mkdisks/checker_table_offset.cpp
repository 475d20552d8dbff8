#include "tools/mkdisks/checker_table_offset.h"

#include <algorithm>

#include "diskcheck/stamp_field.h"
#include "dos/little_endian.h"
#include "tools/mkdisks/checker_table.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {

std::optional<std::uint32_t> checker_table_offset(std::span<const std::uint8_t> executable) {
    if (executable.size() >= 2 && executable[0] == 'M' && executable[1] == 'Z') {
        try {
            return load_image_length(executable);
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    const auto marker = diskcheck::stamp_marker();
    const auto found = std::search(executable.begin(), executable.end(), marker.begin(), marker.end());
    const std::size_t at = static_cast<std::size_t>(found - executable.begin()) + marker.size();
    if (found == executable.end() || executable.size() - at < 4) return std::nullopt;
    const std::uint32_t offset = dos::load_le32(executable.subspan(at).first<4>());
    if (offset == 0) return std::nullopt;  // linked but never stamped
    return offset;
}

}  // namespace mkdisks
