// What the host's file system holds, by path: status, listings, making and
// removing, renaming, permissions, free space. Paths are host paths; names
// in them are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/platform/error.h"

namespace dos::host::platform {

// Which file a path or an open file is, whatever name led to it: hard
// links, symbolic links and two drive letters on one folder all meet here.
struct FileId {
    std::uint64_t volume;
    std::uint64_t file;

    friend bool operator==(const FileId&, const FileId&) = default;
};

enum class Kind : std::uint8_t { File, Directory, Link, Other };

struct Status {
    Kind kind;
    std::uint64_t size;     // of a file
    std::int64_t modified;  // seconds since 1970-01-01 UTC
    bool read_only;         // no write permission for its owner
    FileId id;
    std::uint32_t permissions;  // the host's own bits, to hand on (set_permissions)
};

// Through a symbolic link to what it leads to, or of the link itself.
enum class Links : std::uint8_t { Follow, Own };

[[nodiscard]] std::optional<Status> status(const std::filesystem::path& path, Links links = Links::Follow);

// The absolute path without links, "." or ".."; nothing when it leads
// nowhere.
[[nodiscard]] std::optional<std::filesystem::path> canonical(const std::filesystem::path& path);
// As canonical as the parts that exist allow.
[[nodiscard]] std::filesystem::path weakly_canonical(const std::filesystem::path& path);

// The names in a folder in the host's own order, "." and ".." left out;
// none when it cannot be read.
[[nodiscard]] std::vector<std::string> list_names(const std::filesystem::path& folder);

Error make_directory(const std::filesystem::path& path);
Error remove_file(const std::filesystem::path& path);
// In one step: a file at `to` is replaced, never left missing.
Error rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to);
bool set_permissions(const std::filesystem::path& path, std::uint32_t permissions);

struct Space {
    std::uint64_t free_bytes;  // what this process may still use
    std::uint64_t total_bytes;
};
[[nodiscard]] std::optional<Space> free_space(const std::filesystem::path& path);
// Whether the volume holding path takes no writes (a read-only mount).
[[nodiscard]] bool on_read_only_volume(const std::filesystem::path& path);

}  // namespace dos::host::platform
