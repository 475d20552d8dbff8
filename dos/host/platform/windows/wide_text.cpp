#include "dos/host/platform/windows/wide_text.h"

#include <windows.h>

namespace dos::host::platform::windows {

std::wstring wide_of(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string utf8_of_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring api_path(const std::filesystem::path& path) {
    // MAX_PATH less the room CreateDirectoryW keeps for an 8.3 name.
    constexpr std::size_t OLD_LIMIT = 248;
    std::wstring text = path.native();
    if (text.size() < OLD_LIMIT || !path.is_absolute() || text.starts_with(LR"(\\?\)")) return text;
    // The prefix turns off the parsing of '/', "." and "..".
    std::wstring plain = path.lexically_normal().make_preferred().native();
    if (plain.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + plain.substr(2);
    return LR"(\\?\)" + plain;
}

}  // namespace dos::host::platform::windows
