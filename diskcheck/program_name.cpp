#include "diskcheck/program_name.h"

#include <cstddef>

namespace diskcheck {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

// string_view::substr has a throwing path; these cuts are always in range.
std::string_view from_position(std::string_view text, std::size_t at) {
    text.remove_prefix(at);
    return text;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    text.remove_suffix(text.size() - count);
    return text;
}

}  // namespace

std::string_view file_name_part(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? path : from_position(path, separator + 1);
}

void own_name_of(std::string_view program_path, PathBuffer& name) {
    name.truncate(0);
    for (char c : file_name_part(program_path)) {
        if (!name.append(upper(c))) {
            break;
        }
    }
}

bool copy_path_of(std::string_view program_path, PathBuffer& copy) {
    const std::string_view file = file_name_part(program_path);
    const std::size_t dot = file.find_last_of('.');
    const std::size_t stem =
        program_path.size() - file.size() + (dot == std::string_view::npos ? file.size() : dot);
    copy.truncate(0);
    if (!copy.append(first_chars(program_path, stem)) || !copy.append(COPY_EXTENSION) ||
        copy.size() > MAX_PATH_CHARS || file.empty()) {
        copy.truncate(0);
        return false;
    }
    return !same_ignoring_case(copy.view(), program_path);
}

}  // namespace diskcheck
