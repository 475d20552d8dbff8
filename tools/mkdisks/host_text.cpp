#include "tools/mkdisks/host_text.h"

#include <cstdint>

#include "dos/host/terminal/cp437.h"

namespace mkdisks {

Utf8Character utf8_character(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t n = dos::host::utf8_length(lead);
    if (n == 0 || n > text.size()) return {0, 0};
    char32_t code = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (!dos::host::utf8_continues(b)) return {0, 0};
        code = code << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
    return {n, code};
}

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
        const std::size_t n = utf8_character(text).length;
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
