// Text for the host's readers, always valid UTF-8: DOS names are code page
// 437 and become their glyphs, the control bytes' too (a name never holds
// one, but a damaged directory may); host paths are whatever the host gave,
// and what in them is not UTF-8 becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace mkdisks {

std::string dos_name_text(std::string_view cp437);

std::string valid_utf8(std::string_view host_text);

}  // namespace mkdisks
