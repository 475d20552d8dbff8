// An open host file behind a handle of the platform's own: no descriptor
// or HANDLE leaves the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "dos/host/platform/error.h"
#include "dos/host/platform/paths.h"

namespace dos::host::platform {

enum class Access : std::uint8_t { Read, Write, ReadWrite };
// Existing: the file must be there. New: it must not be, and is made
// (empty, with the host's usual permissions) in one step.
enum class Creation : std::uint8_t { Existing, New };

// What a read or a write moved: count bytes, then error when it stopped
// short of what was asked for because of one (None at the end of a file).
struct Moved {
    std::size_t count;
    Error error;
};

// A whole-file lock for writing: taken, or held by another program, or
// refused for another reason (a file system without locks).
enum class Lock : std::uint8_t { Taken, HeldElsewhere, Refused };

class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] bool is_open() const;

    // At the file's position, which moves on by what was read or written;
    // a call interrupted by a signal is made again. read stops at the end
    // of the file or the first failure, write at the first failure.
    Moved read(std::span<std::uint8_t> bytes);
    Moved write(std::span<const std::uint8_t> bytes);
    // At an offset, the position left where it was; several threads may
    // read one file so at once.
    Moved read_at(std::uint64_t offset, std::span<std::uint8_t> bytes);
    Moved write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);

    [[nodiscard]] std::optional<std::uint64_t> position();
    bool set_position(std::uint64_t position);
    // The file cut or extended to size; the position stays.
    bool resize(std::uint64_t size);

    // What the file is now, as platform::status tells of a path.
    [[nodiscard]] std::optional<Status> status() const;
    // Takes away every write permission (DOS's read-only attribute).
    bool make_read_only();
    // A lock for as long as the file is open, without waiting for it.
    Lock lock_for_writing();

    // Closes now; false when the host reports a failure (the file is closed
    // either way).
    bool close();

  private:
    friend struct FileAccess;
    std::intptr_t native_ = -1;
};

struct Opened {
    File file;
    Error error = Error::None;
    std::string reason;  // the host's own words for the error
};

Opened open_file(const std::filesystem::path& path, Access access, Creation creation = Creation::Existing);

// Copies from one file's position to the other's without the bytes
// passing through the program, until the source ends or a call fails (or
// the host cannot copy between the two): the bytes copied, each position
// moved on by them. What a failure was is for the caller to find out.
std::uint64_t copy_in_kernel(File& from, File& to);

}  // namespace dos::host::platform
