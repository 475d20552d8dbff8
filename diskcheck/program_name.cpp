#include "diskcheck/program_name.h"

#include <cstddef>

#include "dos/ascii_case.h"

namespace diskcheck {

namespace {

// string_view::substr has a throwing path; this cut is always in range.
std::string_view from_position(std::string_view text, std::size_t at) {
    text.remove_prefix(at);
    return text;
}

// "NAME." is NAME with an empty extension; listings may give either form.
std::string_view without_final_dot(std::string_view path) {
    if (!path.empty() && path.back() == '.') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

bool same_path(std::string_view a, std::string_view b) {
    a = without_final_dot(a);
    b = without_final_dot(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (dos::ascii_upper(a[i]) != dos::ascii_upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view file_name_part(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? path : from_position(path, separator + 1);
}

void own_name_of(std::string_view program_path, PathBuffer& name) {
    name.truncate(0);
    for (char c : file_name_part(program_path)) {
        if (!name.append(dos::ascii_upper(c))) {
            break;
        }
    }
}

}  // namespace diskcheck
