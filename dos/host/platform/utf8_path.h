// Host paths to and from UTF-8, the text every name has inside the layer.
// A path's own narrow form is the system's code page on some hosts, so the
// layer converts through these and never through string() or a narrow
// constructor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dos::host::platform {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace dos::host::platform
