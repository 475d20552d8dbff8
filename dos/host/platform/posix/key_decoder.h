// Terminal escape sequences of cursor and function keys, as PC scan codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/host/platform/console.h"

namespace dos::host::platform::posix {

enum class SequenceState { Incomplete, Complete };

// Whether the bytes after ESC form a whole sequence yet: CSI ("[" ...
// final byte), SS3 ("O" and one byte), or the Linux console's "[[" and a
// letter. Anything else is complete after its first byte.
SequenceState sequence_state(std::string_view after_escape);

// The scan code of a complete sequence (Left 75, F1 59, ...), nothing for
// one the PC keyboard has no key for. Modifiers are not told apart, but
// for Ctrl-F4.
std::optional<std::uint8_t> scan_code_of(std::string_view after_escape);

}  // namespace dos::host::platform::posix
