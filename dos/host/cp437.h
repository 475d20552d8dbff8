// Code page 437 as the PC's screen shows it.
#pragma once

#include <cstdint>
#include <string>

namespace dos::host {

// The Unicode character the PC shows for a byte, control bytes included
// (01h is the face, 1Bh the left arrow, 00h a blank).
char32_t cp437_glyph(std::uint8_t byte);

// The glyph of byte appended to out in UTF-8.
void append_cp437_utf8(std::uint8_t byte, std::string& out);

}  // namespace dos::host
