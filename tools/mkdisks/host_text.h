// Text for the host's readers, always valid UTF-8: DOS names are code page
// 437 and become their glyphs, the control bytes' too (a name never holds
// one, but a damaged directory may); host paths are whatever the host gave,
// and what in them is not UTF-8 becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mkdisks {

std::string dos_name_text(std::string_view cp437);

std::string valid_utf8(std::string_view host_text);

// The well-formed UTF-8 character at the start of text (which is not
// empty): its length and its value; length 0 when it is none.
struct Utf8Character {
    std::size_t length;
    char32_t code;
};
Utf8Character utf8_character(std::string_view text);

}  // namespace mkdisks
