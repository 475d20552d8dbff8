// What a drive holds: a host folder or a FAT disk image, behind the one
// interface the DOS services use. Paths arrive parsed, as DosPath values
// whose end is a name (the file services) or as the directories of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "dos/host/drives/dos_path.h"
#include "dos/host/files/open_file.h"
#include "dos/host/files/search_table.h"
#include "dos/machine.h"

namespace dos::host {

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

    // A disk with its write-protect tab set as a whole.
    [[nodiscard]] virtual bool write_protected() const = 0;
    virtual FreeSpace free_space() = 0;
    virtual bool has_directory(const Dirs& dirs) = 0;
    // The name of path in its directory.
    virtual Lookup find(const DosPath& path) = 0;

    virtual std::uint16_t make_dir(const DosPath& path) = 0;
    // 3Ch; with exclusive (5Ah), a name that is taken gives error 80.
    virtual Opened create(const DosPath& path, std::uint8_t attributes, bool exclusive) = 0;
    virtual Opened open(const DosPath& path, std::uint8_t access) = 0;
    virtual std::uint16_t remove(const DosPath& path) = 0;
    virtual std::uint16_t rename(const DosPath& from, const DosPath& to) = 0;
    // In the disk's order, "." and ".." first in a subdirectory.
    virtual ListingResult list(const Dirs& dirs) = 0;

  protected:
    Disk() = default;
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
};

}  // namespace dos::host
