// The process's standard streams and the other streams a test may hand the
// machine (pipes, terminals): a handle of the platform's own, not owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dos/host/platform/file.h"

namespace dos::host::platform {

class Stream {
  public:
    // native: the platform's own handle (a descriptor, or a HANDLE).
    constexpr Stream(std::intptr_t native) : native_(native) {}
    [[nodiscard]] constexpr std::intptr_t native() const { return native_; }

  private:
    std::intptr_t native_;
};

Stream standard_input();
Stream standard_output();
Stream standard_error();

// The C and C++ runtimes' standard streams pass bytes as they are, as on
// POSIX: no CR put before each LF, none taken away (Windows' runtime would).
// First thing in main, before anything is printed.
void binary_standard_streams();

// Standard streams that are closed get the null device, so that no file the
// program opens later lands on one; a reader that goes away costs output
// only (no signal ends the program for it).
void prepare_standard_streams();

[[nodiscard]] bool is_terminal(Stream stream);
// All of bytes, retrying after signals and partial writes: the count
// actually written.
std::size_t write_all(Stream stream, std::span<const std::uint8_t> bytes);
// What one read gives, at most bytes.size(); a count of 0 at the end.
Moved read(Stream stream, std::span<std::uint8_t> bytes);

}  // namespace dos::host::platform
