// Code page 437 as the PC's screen shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/host/platform/utf8.h"

namespace dos::host {

// The Unicode character the PC shows for a byte, control bytes included
// (01h is the face, 1Bh the left arrow, 00h a blank).
char32_t cp437_glyph(std::uint8_t byte);

// The glyph of byte appended to out in UTF-8.
void append_cp437_utf8(std::uint8_t byte, std::string& out);

// The byte a typed character is in code page 437: printable ASCII as it
// is, the other glyphs of 80h to FFh by their byte; nothing for a
// character the code page lacks. The glyphs of control bytes (01h's face,
// 7Fh's house) are not keys and give nothing.
std::optional<std::uint8_t> cp437_byte_of(char32_t c);

using platform::utf8_continues;
using platform::utf8_length;

// The code page 437 byte of one whole UTF-8 character; nothing when it is
// malformed (cut short, overlong, a surrogate) or code page 437 lacks it.
std::optional<std::uint8_t> cp437_of_utf8(std::string_view character);

// A UTF-8 text in code page 437, when every character of it has a form
// there; nothing otherwise.
std::optional<std::string> cp437_text_of_utf8(std::string_view text);

// Code page 437 bytes as UTF-8: the bytes from 80h as their glyphs, the
// others as they are.
std::string utf8_text_of_cp437(std::string_view bytes);

}  // namespace dos::host
