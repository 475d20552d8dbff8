#include "dos/host/platform/windows/console_text.h"

#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform::windows {

std::vector<ConsolePiece> console_pieces(std::string_view utf8) {
    std::vector<ConsolePiece> pieces;
    std::size_t start = 0;
    for (std::size_t at = utf8.find('\x1b'); at != std::string_view::npos; at = utf8.find('\x1b', at + 1)) {
        std::size_t end = at + 2;
        int column = 0;
        while (end < utf8.size() && utf8[end] >= '0' && utf8[end] <= '9' && column < 10000) {
            column = column * 10 + (utf8[end] - '0');
            ++end;
        }
        if (utf8.substr(at + 1, 1) != "[" || end == at + 2 || end >= utf8.size() || utf8[end] != 'G')
            continue;
        if (at > start) pieces.push_back({wide_of(utf8.substr(start, at - start)), std::nullopt});
        pieces.push_back({{}, column > 0 ? column - 1 : 0});
        start = end + 1;
        at = end;
    }
    if (start < utf8.size()) pieces.push_back({wide_of(utf8.substr(start)), std::nullopt});
    return pieces;
}

}  // namespace dos::host::platform::windows
