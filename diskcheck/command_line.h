// The arguments after the program name, split as the DOS C runtime splits
// the command tail: blanks and tabs separate, double quotes group and are
// dropped. Only the mode word and the label are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace diskcheck {

class CommandLine {
  public:
    [[nodiscard]] static CommandLine parse(std::span<const std::uint8_t> tail);

    // How many arguments follow the program name.
    [[nodiscard]] std::size_t count() const { return count_; }
    [[nodiscard]] std::string_view mode_word() const { return {first_, first_length_}; }
    [[nodiscard]] std::string_view label() const { return {second_, second_length_}; }

  private:
    // The PSP holds at most 126 bytes of tail.
    static constexpr std::size_t MAX_ARGUMENT = 128;

    std::size_t count_ = 0;
    char first_[MAX_ARGUMENT] = {};
    std::size_t first_length_ = 0;
    char second_[MAX_ARGUMENT] = {};
    std::size_t second_length_ = 0;
};

}  // namespace diskcheck
