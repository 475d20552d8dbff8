// A DOS path under construction, in a fixed buffer: appends that would not
// fit are refused instead of cutting the path.
#pragma once

#include <cstddef>
#include <string_view>

namespace diskcheck {

// The longest path a record can hold (its 128-byte field with the NUL).
inline constexpr std::size_t MAX_PATH_CHARS = 127;

class PathBuffer {
  public:
    // Room for a path of MAX_PATH_CHARS and the "*.*" of a search pattern.
    static constexpr std::size_t CAPACITY = MAX_PATH_CHARS + 3;

    PathBuffer() = default;

    [[nodiscard]] bool append(std::string_view text);
    [[nodiscard]] bool append(char c) { return append(std::string_view(&c, 1)); }
    void truncate(std::size_t length);

    [[nodiscard]] std::size_t size() const { return length_; }
    [[nodiscard]] std::string_view view() const { return {text_, length_}; }
    [[nodiscard]] const char* c_str() const { return text_; }

  private:
    char text_[CAPACITY + 1] = {};
    std::size_t length_ = 0;
};

}  // namespace diskcheck
