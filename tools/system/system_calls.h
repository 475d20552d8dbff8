// The few calls into the operating system that the tools' outputs and
// progress line make, each answering as POSIX does: 0 or an errno value,
// which the tools word with strerror. posix.cpp makes them as they are;
// windows.cpp through the wide-character API, its errors mapped to errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kt_system {

// An open file: a descriptor, or a HANDLE; -1 is none.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

enum class Type { FILE, FOLDER, LINK, OTHER };

struct Facts {
    Type type;
    std::uint32_t mode;  // the permission bits
    std::uint64_t device;
    std::uint64_t inode;
};

// What the path is, through a link or of the link itself; nothing, with
// errno in error, when it cannot be told.
std::optional<Facts> facts(const std::filesystem::path& path, bool follow_links, int* error = nullptr);
// The file a link leads to, by its full path; the path itself when it is
// no link or leads nowhere (a dangling link is replaced itself). An output
// replaces what its link leads to, so that the link stays a link.
std::filesystem::path link_target(const std::filesystem::path& path);

// Opened for writing: an existing file (a device too), or one made anew
// (0666 less the umask) that must not exist yet.
int open_existing_for_writing(const std::filesystem::path& path, Handle& handle);
int create_new(const std::filesystem::path& path, Handle& handle);
int open_for_reading(const std::filesystem::path& path, Handle& handle);

// The null device, to read from.
Handle open_null_input();

// All of bytes: 0 or errno (EIO where the system wrote nothing).
int write_all(Handle handle, std::span<const std::uint8_t> bytes);
// One read of at most bytes.size(): the count, 0 at the end, -1 and errno.
long read_some(Handle handle, std::span<std::uint8_t> bytes, int& error);
int set_mode(Handle handle, std::uint32_t mode);
int set_mode(const std::filesystem::path& path, std::uint32_t mode);
// The modification (and access) time, in seconds since 1970.
int set_time(Handle handle, std::int64_t seconds);
// Of the path itself, a link not followed.
int set_time(const std::filesystem::path& path, std::int64_t seconds);
// The data on the disk before it returns.
int sync(Handle handle);
int sync_folder(const std::filesystem::path& folder);
int close(Handle handle);
// Starts the disk's writeback of a range, without waiting; where the
// system has no such call, nothing.
void start_writeback(Handle handle, std::uint64_t from, std::uint64_t count);
// Whether start_writeback does anything here.
bool writes_back_early();

int rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);
// In one step where the system has one: EINVAL or ENOSYS where not.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// The two names swap what they hold, in one step; ENOSYS where the system
// cannot.
int exchange(const std::filesystem::path& a, const std::filesystem::path& b);
// A second name for a file.
int hard_link(const std::filesystem::path& existing, const std::filesystem::path& name);
int remove_file(const std::filesystem::path& path);
int remove_folder(const std::filesystem::path& path);
int make_folder(const std::filesystem::path& path);
// The names in a folder, "." and ".." left out.
int names_in(const std::filesystem::path& folder, std::vector<std::string>& names);

// The longest name a folder takes, in bytes of UTF-8.
std::size_t name_limit(const std::filesystem::path& folder);
unsigned long process_id();

// A new folder under the system's temporary folder, its name starting
// with stem; empty when none can be made.
std::filesystem::path make_scratch_folder(const std::string& stem);

// The standard streams' handles, and whether one is a terminal, and how
// many columns it has (0 where it cannot tell).
Handle standard_handle(int number);
bool is_terminal(Handle handle);
int terminal_columns(Handle handle);

}  // namespace kt_system
