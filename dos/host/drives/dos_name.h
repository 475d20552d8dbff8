// Names as DOS keeps them: one path component, upper case, 8.3.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos::host {

enum class NameKind { Name, Dot, DotDot, Invalid };

struct ComponentName {
    NameKind kind;
    // "NAME.EXT", upper case, blanks at the end of name and extension
    // dropped, a longer name cut to 8 characters and its extension to 3.
    std::string text;
};

// One component of a path as DOS reads it: "korval  .0 " is KORVAL.0,
// "VERYLONGNAME.TEXT" is VERYLONG.TEX; characters DOS refuses in names
// make it Invalid.
ComponentName read_component(std::string_view component, bool allow_wildcards);

// True when text is already a name DOS could store: upper case, 8.3.
bool is_dos_name(std::string_view text);

struct HostNameView {
    std::string dos_name;
    bool hidden;  // the host name starts with a dot, which is not part of the DOS name
};

// How a host directory entry appears to DOS, or nothing when DOS could not
// show it (not an 8.3 name once upper-cased, or a device's name). A name
// in UTF-8 is seen in code page 437 (é is 82h).
std::optional<HostNameView> view_host_name(std::string_view host_name);

// The host name a new entry gets for a DOS name: the code page 437
// characters from 80h in UTF-8, so the host shows them as DOS does.
std::string host_name_of(std::string_view dos_name);

}  // namespace dos::host
