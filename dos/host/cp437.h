// Code page 437 as the PC's screen shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace dos::host
