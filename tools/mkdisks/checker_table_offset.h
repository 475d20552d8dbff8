// Where the checksum table lies in a checker's executable: behind the MZ
// load image of a DOS DISKCHEK.EXE, or at the position stamped into a host
// build of the checker.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace mkdisks {

// Nothing when the file is neither kind.
std::optional<std::uint32_t> checker_table_offset(std::span<const std::uint8_t> executable);

}  // namespace mkdisks
