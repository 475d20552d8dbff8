// DOS path text taken apart: drive, root or relative start, components.
// Names are made 8.3 upper case with the trailing blanks of name and
// extension dropped and longer names cut to 8.3, as DOS does, so the
// simulation answers as the host layer does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::sim {

// The text as written, before the current directory is applied.
struct PathText {
    std::optional<char> drive_letter;  // upper case, when "X:" leads
    bool bad_drive = false;            // "1:" and the like
    bool absolute = false;             // starts at the root
    bool trailing_separator = false;   // "\SUB\"
    std::vector<std::string_view> components;
};

PathText split_path(std::string_view text);

// One component as DOS stores it, or nothing when DOS refuses the name.
// With wildcards, '*' and '?' are kept.
std::optional<std::string> normalise_name(std::string_view raw, bool wildcards);

// A path against the current drive and directories.
struct DosPath {
    std::uint16_t error = 0;  // ERROR_PATH_NOT_FOUND: unknown drive, a bad directory name
    std::uint8_t drive = 0;   // 0 = A
    bool empty = false;       // the text was empty
    bool drive_only = false;  // "C:": the drive's current directory
    bool trailing_separator = false;
    bool name_refused = false;            // the last component is no name DOS accepts
    bool names_dir = false;               // no name of its own: "", "C:", "\", "." or ".." last
    std::vector<std::string> components;  // from the root, "." and ".." applied
};

}  // namespace dos::sim
