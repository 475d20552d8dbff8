#include "dos/host/drives/dos_path.h"

#include "dos/ascii_case.h"
#include "dos/host/drives/dos_name.h"
#include "dos/machine.h"

namespace dos::host {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> split_parts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_separator(text[i])) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

DriveSplit split_drive(std::string_view text) {
    if (text.size() >= 2 && text[1] == ':') {
        const char c = text[0];
        const std::string_view rest = text.substr(2);
        const char letter = ascii_upper(c);
        if (letter >= 'A' && letter <= 'Z') return {letter - 'A', false, rest};
        return {-1, true, rest};
    }
    return {-1, false, text};
}

Dirs DosPath::as_directory() const {
    Dirs all = dirs;
    if (end == PathEnd::Name) all.push_back(name);
    return all;
}

std::size_t DosPath::full_length() const { return 3 + join_components(as_directory()).size(); }

DosPath DosPath::with_name(std::string other) const {
    DosPath named = *this;
    named.end = PathEnd::Name;
    named.name = std::move(other);
    return named;
}

DosPath parse_path(std::string_view rest, std::string_view current_dir, bool wildcards_in_last) {
    DosPath out;
    Dirs& components = out.dirs;
    if (rest.empty() || !is_separator(rest.front())) {
        components = split_components(current_dir);
        if (rest.empty()) {
            out.end = PathEnd::Empty;
            return out;
        }
    } else {
        rest.remove_prefix(1);
        if (rest.empty()) {
            out.end = PathEnd::Root;
            return out;
        }
    }

    const std::vector<std::string_view> parts = split_parts(rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (last && parts[i].empty()) {
            out.end = PathEnd::TrailingSeparator;
            break;
        }
        const ComponentName name = read_component(parts[i], last && wildcards_in_last);
        if (name.kind == NameKind::Dot) {
            if (last) out.end = PathEnd::DotName;
            continue;
        }
        if (name.kind == NameKind::DotDot) {
            if (components.empty()) {
                out.error = ERROR_PATH_NOT_FOUND;
                return out;
            }
            components.pop_back();
            if (last) out.end = PathEnd::DotName;
            continue;
        }
        if (name.kind == NameKind::Invalid) {
            if (!last) {
                out.error = ERROR_PATH_NOT_FOUND;
                return out;
            }
            out.end = PathEnd::Invalid;
            break;
        }
        if (last) {
            out.name = name.text;
        } else {
            components.push_back(name.text);
        }
    }
    return out;
}

std::string join_components(const Dirs& components) {
    std::string out;
    for (const std::string& c : components) {
        if (!out.empty()) out += '\\';
        out += c;
    }
    return out;
}

Dirs split_components(std::string_view joined) {
    Dirs dirs;
    for (std::string_view part : split_parts(joined)) {
        if (!part.empty()) dirs.emplace_back(part);
    }
    return dirs;
}

}  // namespace dos::host
