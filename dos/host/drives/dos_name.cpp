#include "dos/host/drives/dos_name.h"

#include "dos/ascii_case.h"
#include "dos/device_names.h"
#include "dos/host/terminal/cp437.h"

namespace dos::host {
namespace {

constexpr std::string_view FORBIDDEN = "\"*+,/:;<=>?[\\]| .";

std::string_view trim_trailing_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Upper-cases the first `keep` characters of part into out; false when
// part holds a character DOS refuses, also past what is kept.
bool read_part(std::string_view part, std::size_t keep, bool allow_wildcards, std::string& out) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) return false;
        if (c == '*' || c == '?') {
            if (!allow_wildcards) return false;
        } else if (FORBIDDEN.find(c) != std::string_view::npos) {
            return false;
        }
        if (i < keep) out += ascii_upper(c);
    }
    return true;
}

}  // namespace

ComponentName read_component(std::string_view component, bool allow_wildcards) {
    const std::string_view trimmed = trim_trailing_blanks(component);
    if (trimmed == ".") return {NameKind::Dot, "."};
    if (trimmed == "..") return {NameKind::DotDot, ".."};

    const std::size_t dot = trimmed.find('.');
    const std::string_view name = trim_trailing_blanks(trimmed.substr(0, dot));
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : trim_trailing_blanks(trimmed.substr(dot + 1));

    ComponentName result{NameKind::Invalid, {}};
    if (name.empty()) return result;
    // Longer names are cut to 8.3, as DOS cuts them.
    std::string text;
    if (!read_part(name, 8, allow_wildcards, text)) return result;
    if (!ext.empty()) {
        text += '.';
        if (!read_part(ext, 3, allow_wildcards, text)) return result;
    }
    result.kind = NameKind::Name;
    result.text = std::move(text);
    return result;
}

bool is_dos_name(std::string_view text) {
    const ComponentName name = read_component(text, false);
    return name.kind == NameKind::Name && name.text == text;
}

std::optional<HostNameView> view_host_name(std::string_view host_name) {
    if (host_name == "." || host_name == "..") return std::nullopt;
    const bool hidden = !host_name.empty() && host_name.front() == '.';
    if (hidden) host_name.remove_prefix(1);
    // A UTF-8 name is read in code page 437, as the screen shows it; other
    // bytes are taken as they are.
    const std::optional<std::string> cp437 = cp437_text_of_utf8(host_name);
    std::string dos_name;
    for (char c : cp437 ? std::string_view(*cp437) : host_name) dos_name += ascii_upper(c);
    if (!is_dos_name(dos_name)) return std::nullopt;
    // DOS reaches a device by that name, never this entry.
    if (device_named(dos_name)) return std::nullopt;
    return HostNameView{std::move(dos_name), hidden};
}

std::string host_name_of(std::string_view dos_name) { return utf8_text_of_cp437(dos_name); }

}  // namespace dos::host
