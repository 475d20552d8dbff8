// A DOS path text read as DOS reads it: an optional drive, then
// components from the root or from the drive's current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// The drive a path names and the text after it.
struct DriveSplit {
    int drive;       // 0 = A; -1 when the text names no drive (the current one is meant)
    bool bad_drive;  // "1:" and the like
    std::string_view rest;
};

DriveSplit split_drive(std::string_view text);

// What the text ends in; the services answer differently to each.
enum class PathEnd {
    Name,               // a name: the last of components
    Empty,              // no text at all ("" or "C:"): the current directory
    Root,               // "\\" alone
    TrailingSeparator,  // "SUB\\"
    DotName,            // "." or ".." as the last component
    Invalid,            // a last component with characters DOS refuses
};

struct ParsedPath {
    // ERROR_PATH_NOT_FOUND when a directory part is unusable or ".." climbs
    // above the root; 0 otherwise.
    std::uint16_t error = 0;
    PathEnd end = PathEnd::Name;
    // From the drive root, "." and ".." resolved, each as read_component
    // gives it (upper case, not yet cut to 8.3). For PathEnd::Invalid they
    // name the directory the refused name would lie in.
    std::vector<std::string> components;
};

// Reads rest (the text after any drive) against the drive's current
// directory, given as "SUB\\DIR" ("" at the root). ".." is resolved on the
// names, before anything is looked up, as DOS does. Wildcards are allowed
// in the last component only when asked for.
ParsedPath parse_path(std::string_view rest, std::string_view current_dir, bool wildcards_in_last);

// "SUB\\DIR" from components.
std::string join_components(const std::vector<std::string>& components);

}  // namespace dos::host
