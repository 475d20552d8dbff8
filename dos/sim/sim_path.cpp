/*
 * Breaks DOS path text into its parts and brings single names into 8.3 form. split_path only cuts
 * at the separators and judges no component; normalise_name takes one name, refuses or shortens it
 * and puts it in upper case. They share no state.
 */
#include "dos/sim/sim_path.h"

#include "dos/ascii_case.h"

namespace dos::sim {

namespace {

// A blank ends a DOS name: blanks behind the name or the extension only pad
// the 8.3 form and are dropped, and one with more of the name after it is
// refused like these others.
constexpr std::string_view REFUSED = "\"*+,/:;<=>?[\\]| ";

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string_view trim_trailing_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool acceptable(char c, bool wildcards) {
    // Where char is signed, bytes from 80h up are negative and would be refused as control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return false;
    if (wildcards && (c == '*' || c == '?')) return true;
    return REFUSED.find(c) == std::string_view::npos;
}

}  // namespace

PathText split_path(std::string_view text) {
    PathText path;
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = ascii_upper(text[0]);
        if (letter >= 'A' && letter <= 'Z') {
            path.drive_letter = letter;
        } else {
            path.bad_drive = true;
        }
        text.remove_prefix(2);
    }
    if (!text.empty() && is_separator(text.front())) {
        path.absolute = true;
        text.remove_prefix(1);
    }
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !is_separator(text[end])) ++end;
        // Doubled separators give an empty component, which normalise_name refuses.
        path.components.push_back(text.substr(0, end));
        if (end == text.size()) break;
        text.remove_prefix(end + 1);
        // "SUB\" sets this, but a lone "\" does not: its separator is already taken as the root.
        if (text.empty()) path.trailing_separator = true;
    }
    return path;
}

std::optional<std::string> normalise_name(std::string_view raw, bool wildcards) {
    const std::size_t dot = raw.find('.');
    std::string_view name = raw.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : raw.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return std::nullopt;
    // Trimmed before the cut: in "AB      C" the blanks are inside the name and must be refused,
    // not dropped once the cut has removed the C.
    name = trim_trailing_blanks(name);
    extension = trim_trailing_blanks(extension);
    // Refuses "." too, while ".." has already failed on its second dot.
    if (name.empty()) return std::nullopt;
    // Longer names are cut to 8.3, as DOS cuts them.
    name = name.substr(0, 8);
    extension = extension.substr(0, 3);

    std::string result;
    // Sees only what the cut has left, so a refused character past the eighth place goes
    // unnoticed.
    auto append = [&](std::string_view part) {
        for (const char c : part) {
            if (!acceptable(c, wildcards)) return false;
            result.push_back(ascii_upper(c));
        }
        return true;
    };
    if (!append(name)) return std::nullopt;
    // "README." has an empty extension and becomes "README", without the dot.
    if (!extension.empty()) {
        result.push_back('.');
        if (!append(extension)) return std::nullopt;
    }
    return result;
}

}  // namespace dos::sim
