// How long DOS lets a path be, measured in DOSBox 0.74 (dos/README.md has
// the table): the machines that read paths themselves refuse longer ones
// with error 3 (path not found), so that a walk of a deep tree stops where
// it stops on DOS.
#pragma once

#include <cstddef>

namespace dos {

// The text a service is given, counted with its drive and colon ("X:" as
// if written when the text names no drive), and the full path it names
// ("X:\DIR\NAME", "." and ".." resolved, a 5Ah name included): at most
// this many characters.
inline constexpr std::size_t LONGEST_PATH = 81;

// A current directory, without drive and leading backslash: what 47h's
// 64-byte buffer holds with its zero byte. 3Bh refuses a deeper one (MS-DOS
// keeps it in 67 bytes with "X:\"; DOSBox lets it grow to the path limit
// and writes past the buffer).
inline constexpr std::size_t LONGEST_CURRENT_DIR = 63;

// How long names are joined by backslashes ("SUB\DIR"): a current
// directory as 47h gives it, and a full path without its "X:\".
template <typename Names>
constexpr std::size_t joined_length(const Names& names) {
    std::size_t length = 0;
    for (const auto& name : names) length += (length > 0 ? 1 : 0) + name.size();
    return length;
}

// The length a path text has for the limit: a text without a drive is
// read as if "X:" stood before it.
constexpr std::size_t path_text_length(std::size_t length, bool names_drive) {
    return names_drive ? length : length + 2;
}

}  // namespace dos
