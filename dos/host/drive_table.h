// The DOS drives of a run: each mapped drive's disks (folders or images),
// the one in the drive and its current directory, and the current drive,
// kept by the layer as DOS keeps them.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/disk.h"
#include "dos/host/drive_map.h"
#include "dos/host/folder_disk.h"

namespace dos::host {

struct Drive {
    std::vector<std::unique_ptr<Disk>> disks;  // never empty
    std::size_t in = 0;                        // the disk in the drive
    std::string current_dir;                   // "SUB\\DIR", "" at the root

    [[nodiscard]] Disk& disk() const { return *disks[in]; }
    // The folder disk in the drive, or nothing for an image.
    [[nodiscard]] const FolderDisk* folder() const;
};

// Where a host path lies among the drives.
struct DosLocation {
    int drive;                            // 0 = A
    std::vector<std::string> components;  // DOS names from the root
};

class DriveTable {
  public:
    // The current drive is the one whose root holds working_dir (the
    // deepest), with the rest as its current directory; otherwise the first
    // drive of the map at its root. Letters and lists that name one image
    // file share its volume. written_elsewhere(drive) is called the first
    // time a write to an image fails because another program writes it.
    DriveTable(const DriveMap& map, const std::filesystem::path& working_dir,
               const std::function<void(int drive)>& written_elsewhere = {});

    [[nodiscard]] Drive* drive(int index);
    [[nodiscard]] const Drive* drive(int index) const;
    [[nodiscard]] int current() const { return current_; }
    void set_current(int index) { current_ = index; }
    // The number DOS function 0Eh reports: LASTDRIVE, at least E.
    [[nodiscard]] int last_drive() const;

    // The drive and DOS names of a canonical host path inside a drive, when
    // every component has a DOS name; nothing otherwise.
    [[nodiscard]] std::optional<DosLocation> locate(const std::filesystem::path& canonical) const;

  private:
    std::array<std::optional<Drive>, 26> drives_;
    int current_ = 0;
};

}  // namespace dos::host
