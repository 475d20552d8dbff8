// How 4Eh and 4Fh choose entries: names compared in the 11-character FCB
// form, '?' matching any character there, and the attribute mask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/file_attributes.h"

namespace dos {

using FcbName = std::array<char, 11>;

// "NAME.EXT" as the 11 blank-padded characters of a directory entry; a '*'
// fills the rest of its part with '?'. "." and ".." keep their dots.
constexpr FcbName fcb_form(std::string_view name) {
    FcbName form{};
    form.fill(' ');
    const bool dot_entry = name == "." || name == "..";
    const std::size_t dot = dot_entry ? std::string_view::npos : name.find('.');
    const auto fill = [&form](std::string_view part, std::size_t start, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) form[start + j] = '?';
                return;
            }
            form[start + i] = part[i];
        }
    };
    fill(name.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
    return form;
}

// '?' matches any character, the padding blanks included.
constexpr bool matches_pattern(const FcbName& pattern, std::string_view name) {
    const FcbName form = fcb_form(name);
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != form[i]) return false;
    }
    return true;
}

// Normal, read-only and archive entries come always; hidden, system and
// directory entries only when the mask asks for them. The volume label
// comes only with its own bit, and a mask of that bit alone asks for the
// label and nothing else.
constexpr bool mask_admits(std::uint8_t mask, std::uint8_t attributes) {
    if ((attributes & ATTR_VOLUME_LABEL) != 0) return (mask & ATTR_VOLUME_LABEL) != 0;
    if (mask == ATTR_VOLUME_LABEL) return false;
    const std::uint8_t special = attributes & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY);
    return (special & ~mask) == 0;
}

}  // namespace dos
