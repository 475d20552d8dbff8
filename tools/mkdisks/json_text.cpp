#include "tools/mkdisks/json_text.h"

#include <cstdint>
#include <cstdio>

#include "dos/host/terminal/cp437.h"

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

// The length of the well-formed UTF-8 character at the start of text, or 0.
std::size_t utf8_character(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t n = dos::host::utf8_length(lead);
    if (n < 2 || n > text.size()) return 0;
    std::uint32_t code = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (!dos::host::utf8_continues(b)) return 0;
        code = code << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return n;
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
    while (!text.empty()) {
        const char c = text[0];
        if (static_cast<std::uint8_t>(c) < 0x80) {
            if (!escape_ascii(c, out)) out += c;
            text.remove_prefix(1);
            continue;
        }
        const std::size_t n = utf8_character(text);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out + "\"";
}

}  // namespace mkdisks
