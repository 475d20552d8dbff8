// JSON string literals for mkdisks' reports, always valid whatever the
// bytes: DOS names are code page 437, host paths are whatever the host
// gave (invalid UTF-8 in them becomes U+FFFD).
#pragma once

#include <string>
#include <string_view>

namespace mkdisks {

// DOS bytes (code page 437) as a quoted JSON string.
std::string json_dos_text(std::string_view bytes);

// Host text (UTF-8, as far as it is) as a quoted JSON string.
std::string json_host_text(std::string_view text);

}  // namespace mkdisks
