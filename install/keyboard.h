#pragma once

#include <cstdint>

#include "install/context.h"

namespace install {

// Key codes as 08h delivers them.
inline constexpr std::uint8_t KEY_BACKSPACE = 8;
inline constexpr std::uint8_t KEY_ENTER = 13;

// LineBuffer: three words in the data area.
inline constexpr Ref LINE_CURSOR = 0;
inline constexpr Ref LINE_START = 2;
inline constexpr Ref LINE_LIMIT = 4;

std::uint8_t read_key_upper(Context& ctx);
// The caller has printed the question; true is yes.
bool ask_yes_no(Context& ctx);
// Edits the line described by the LineBuffer at `line_buffer` until Enter.
void edit_line(Context& ctx, Ref line_buffer);

}  // namespace install
