// UTF-8, the layer's text, to and from UTF-16, the wide-character API's;
// and host paths as that API takes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dos::host::platform::windows {

// Malformed input becomes U+FFFD.
std::wstring wide_of(std::string_view utf8);
std::string utf8_of_wide(std::wstring_view wide);

// The path for CreateFileW and its kin: an absolute path too long for the
// old limit of 260 gets the "\\?\" prefix, which lifts it.
std::wstring api_path(const std::filesystem::path& path);

}  // namespace dos::host::platform::windows
