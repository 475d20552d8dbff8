// Text for a console: UTF-8 as the UTF-16 that WriteConsoleW takes, with
// the one escape the screen layer sends, CSI n G (to column n), cut out as
// a cursor move of its own, so that no console needs to read escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host::platform::windows {

struct ConsolePiece {
    std::wstring text;          // to write, when column is empty
    std::optional<int> column;  // a move to this column (0 first)
};

std::vector<ConsolePiece> console_pieces(std::string_view utf8);

}  // namespace dos::host::platform::windows
