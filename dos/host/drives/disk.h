// What a drive holds: a host folder or a FAT disk image, behind the one
// interface the DOS services use. Paths arrive parsed: dirs are the
// components from the root as parse_path gives them, name is the last
// component cut to 8.3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/files/open_file.h"
#include "dos/host/files/search_table.h"
#include "dos/machine.h"

namespace dos::host {

class FileTable;

using Dirs = std::vector<std::string>;

struct ListingResult {
    std::uint16_t error = 0;
    std::unique_ptr<Listing> listing;
};

// What a name of a directory is.
struct Lookup {
    std::uint16_t error = 0;  // ERROR_PATH_NOT_FOUND: the directory is missing
    bool exists = false;
    std::uint8_t attributes = 0;
};

class Disk {
  public:
    virtual ~Disk() = default;

    // The folder or image file, for messages.
    [[nodiscard]] virtual const std::filesystem::path& host_path() const = 0;
    // The folder of a folder disk; nothing for an image.
    [[nodiscard]] virtual std::optional<std::filesystem::path> folder() const = 0;

    // A disk with its write-protect tab set as a whole.
    [[nodiscard]] virtual bool write_protected() const = 0;
    virtual FreeSpace free_space() = 0;
    virtual bool has_directory(const Dirs& dirs) = 0;
    virtual Lookup find(const Dirs& dirs, const std::string& name) = 0;

    virtual std::uint16_t make_dir(const Dirs& dirs, const std::string& name) = 0;
    // 3Ch; with exclusive (5Ah), a name that is taken gives error 80.
    virtual Opened create(const Dirs& dirs, const std::string& name, std::uint8_t attributes, bool exclusive,
                          const FileTable& files) = 0;
    virtual Opened open(const Dirs& dirs, const std::string& name, std::uint8_t access) = 0;
    virtual std::uint16_t remove(const Dirs& dirs, const std::string& name) = 0;
    virtual std::uint16_t rename(const Dirs& from_dirs, const std::string& from_name, const Dirs& to_dirs,
                                 const std::string& to_name) = 0;
    // In the disk's order, "." and ".." first in a subdirectory.
    virtual ListingResult list(const Dirs& dirs) = 0;

    // The host file or folder a path names on a folder disk (for a new
    // name: the one it would get); nothing on an image.
    virtual std::optional<std::filesystem::path> host_file(const Dirs& dirs, const std::string& name) = 0;

  protected:
    Disk() = default;
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
};

}  // namespace dos::host
