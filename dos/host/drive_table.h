// The DOS drives of a run: each mapped drive's folder and current
// directory, and the current drive, kept by the layer as DOS keeps them.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/drive_map.h"
#include "dos/host/host_tree.h"

namespace dos::host {

struct Drive {
    HostTree tree;
    std::string current_dir;  // "SUB\\DIR", "" at the root
    bool write_protected = false;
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
    // drive of the map at its root.
    DriveTable(const DriveMap& map, const std::filesystem::path& working_dir);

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
