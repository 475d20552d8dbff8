// A DOS path text read once, as DOS reads it, into the value every disk
// takes: the drive, the directories from its root and the last name, each
// upper case and cut to 8.3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// Directory names from a drive's root, each as DOS stores it.
using Dirs = std::vector<std::string>;

// The drive a path names and the text after it.
struct DriveSplit {
    int drive;       // 0 = A; -1 when the text names no drive (the current one is meant)
    bool bad_drive;  // "1:" and the like
    std::string_view rest;
};

DriveSplit split_drive(std::string_view text);

// What the text ends in; the services answer differently to each.
enum class PathEnd {
    Name,               // a name: DosPath::name
    Empty,              // no text at all ("" or "C:"): the current directory
    Root,               // "\\" alone
    TrailingSeparator,  // "SUB\\"
    DotName,            // "." or ".." as the last component
    Invalid,            // a last component with characters DOS refuses
};

struct DosPath {
    // ERROR_PATH_NOT_FOUND when a directory part is unusable or ".." climbs
    // above the root; 0 otherwise.
    std::uint16_t error = 0;
    int drive = -1;            // 0 = A
    bool drive_given = false;  // the text began with a drive, good or bad
    PathEnd end = PathEnd::Name;
    // From the drive root, "." and ".." resolved. For PathEnd::Invalid they
    // name the directory the refused name would lie in.
    Dirs dirs;
    std::string name;  // the last component, for PathEnd::Name alone

    // The directory the whole path names: dirs, and name when it has one.
    [[nodiscard]] Dirs as_directory() const;
    // The length of the full path, "X:\\" and the names.
    [[nodiscard]] std::size_t full_length() const;
    // The same directories with another last name.
    [[nodiscard]] DosPath with_name(std::string other) const;
};

// Reads rest (the text after any drive) against the drive's current
// directory, given as "SUB\\DIR" ("" at the root). ".." is resolved on the
// names, before anything is looked up, as DOS does. Wildcards are allowed
// in the last component only when asked for. drive and drive_given are
// the caller's to set.
DosPath parse_path(std::string_view rest, std::string_view current_dir, bool wildcards_in_last);

// "SUB\\DIR" from directory names.
std::string join_components(const Dirs& components);

// The names of "SUB\\DIR" ("" at the root).
Dirs split_components(std::string_view joined);

}  // namespace dos::host
