#include "tools/mkdisks/host_text.h"

#include <cstdint>

#include "dos/host/platform/utf8.h"
#include "dos/host/terminal/cp437.h"

namespace mkdisks {

std::string dos_name_text(std::string_view cp437) {
    std::string out;
    for (const char c : cp437) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x20 && b < 0x80) {
            out += c;
        } else {
            dos::host::append_cp437_utf8(b, out);
        }
    }
    return out;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t n = dos::host::platform::utf8_character(text).length;
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

}  // namespace mkdisks
