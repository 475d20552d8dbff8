// Terminal input as a PC keyboard gives it: escape sequences of cursor and
// function keys as scan codes, UTF-8 characters as code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dos::host {

enum class SequenceState { Incomplete, Complete };

// Whether the bytes after ESC form a whole sequence yet: CSI ("[" ...
// final byte), SS3 ("O" and one byte), or the Linux console's "[[" and a
// letter. Anything else is complete after its first byte.
SequenceState sequence_state(std::string_view after_escape);

// The scan code of a complete sequence (Left 75, F1 59, ...), nothing for
// one the PC keyboard has no key for.
std::optional<std::uint8_t> scan_code_of(std::string_view after_escape);

// How many bytes a UTF-8 character has by its first byte (1 for ASCII);
// 0 for a byte no character starts with.
std::size_t utf8_length(std::uint8_t lead);

// Whether a byte continues a UTF-8 character.
constexpr bool utf8_continues(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The code page 437 byte of one whole UTF-8 character; nothing when it is
// malformed (cut short, overlong, a surrogate) or code page 437 lacks it.
std::optional<std::uint8_t> cp437_key_of_utf8(std::string_view character);

}  // namespace dos::host
