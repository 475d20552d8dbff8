// Standard output as the PC's 80-column text screen when it is a terminal,
// a plain byte stream when it is redirected.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/host/platform/stream.h"

namespace dos::host {

class ConsoleOut {
  public:
    explicit ConsoleOut(platform::Stream out);

    // Shows bytes (code page 437) and returns how many were taken: all of
    // them, unless the host refuses the descriptor.
    std::size_t write(std::span<const std::uint8_t> bytes);

    // The bytes a terminal is sent for bytes, the cursor column kept across
    // calls. Public so the screen rules can be checked without a terminal.
    std::string translate(std::span<const std::uint8_t> bytes);

  private:
    static constexpr int COLUMNS = 80;
    void advance(std::string& out);

    platform::Stream out_;
    bool terminal_;
    int column_ = 0;
};

// Writes all of text to out, retrying after signals and partial writes;
// the count actually written.
std::size_t write_all(platform::Stream out, std::string_view text);

}  // namespace dos::host
