#include "tools/mkdisks/json_text.h"

#include <cstdint>
#include <cstdio>

#include "dos/host/terminal/cp437.h"
#include "tools/mkdisks/host_text.h"

namespace mkdisks {

namespace {

// Quotes, backslashes and control characters escaped; true when c was one.
bool escape_ascii(char c, std::string& out) {
    const auto b = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
        return true;
    }
    if (b < 0x20 || b == 0x7F) {
        char escaped[7];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
        out += escaped;
        return true;
    }
    return false;
}

}  // namespace

std::string json_dos_text(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (escape_ascii(c, out)) continue;
        if (b < 0x80) {
            out += c;
        } else {
            dos::host::append_cp437_utf8(b, out);
        }
    }
    return out + "\"";
}

std::string json_host_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : valid_utf8(text)) {
        if (!escape_ascii(c, out)) out += c;
    }
    return out + "\"";
}

}  // namespace mkdisks
