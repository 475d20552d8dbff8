// The DOS drives of a run: each mapped drive's disks (folders or images),
// the one in the drive and its current directory, and the current drive,
// kept by the layer as DOS keeps them; a drive with a list of disks
// changes them as a user would.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/drives/disk.h"
#include "dos/host/drives/drive_map.h"
#include "dos/host/drives/host_tree.h"
#include "dos/host/files/open_host_files.h"
#include "dos/host/platform/paths.h"

namespace dos::host {

struct ImageVolume;

// One disk of a drive's list, with its host folder when it is a folder.
struct DriveDisk {
    std::unique_ptr<Disk> disk;
    std::optional<HostTree> folder;
};

struct Drive {
    std::vector<DriveDisk> disks;  // never empty
    std::size_t in = 0;            // the disk in the drive
    std::string current_dir;       // "SUB\\DIR", "" at the root

    [[nodiscard]] Disk& disk() const { return *disks[in].disk; }
    // The folder of the disk in the drive; nothing for an image.
    [[nodiscard]] const HostTree* folder() const { return disks[in].folder ? &*disks[in].folder : nullptr; }
    // current_dir as directory names.
    [[nodiscard]] Dirs current_dirs() const { return split_components(current_dir); }
};

// Where a host path lies among the drives.
struct DosLocation {
    int drive;                            // 0 = A
    std::vector<std::string> components;  // DOS names from the root
};

// A notice said beside the program's screen: a window title for a
// terminal, else a line.
using Notice = std::function<void(const std::string& title, const std::string& line)>;

class DriveTable {
  public:
    // The current drive is the one whose root holds working_dir (the
    // deepest), with the rest as its current directory; otherwise the first
    // drive of the map at its root. Letters and lists that name one image
    // file share its volume. tell gets each disk change, and the first
    // write to an image that fails because another program writes it.
    DriveTable(const DriveMap& map, const std::filesystem::path& working_dir, Notice tell = {});

    [[nodiscard]] Drive* drive(int index);
    [[nodiscard]] const Drive* drive(int index) const;
    [[nodiscard]] int current() const { return current_; }
    void set_current(int index) { current_ = index; }
    // The number DOS function 0Eh reports: LASTDRIVE, at least E.
    [[nodiscard]] int last_drive() const;

    // The drive and DOS names of a canonical host path inside a drive, when
    // every component has a DOS name; nothing otherwise.
    [[nodiscard]] std::optional<DosLocation> locate(const std::filesystem::path& canonical) const;

    // When the disk in a drive with a list lacks what a call looks for
    // (holds says whether a disk has it), the next disk of the list that
    // has it goes in, as the user would put it in at the prompt; false
    // when none has it. The caller makes sure no file of the drive is open.
    bool change_disk_for(int drive, const std::function<bool(Disk&)>& holds);
    // Ctrl-F4: the next disk in every drive with a list, as emulators do.
    void change_disks_by_hand();
    // The program waited for a key: another program may have written an
    // image meanwhile, which each image's next change first looks for.
    void waited_for_key();

    // Lays a disk over each disk of a drive: over gets the disk and its
    // folder, if it is one, and gives the disk to use in its place.
    using Overlay = std::function<std::unique_ptr<Disk>(std::unique_ptr<Disk> below, const HostTree* folder)>;
    void lay_over(int drive, const Overlay& over);

    // Every file the folder disks hold open.
    [[nodiscard]] const std::shared_ptr<OpenHostFiles>& open_files() const { return open_files_; }

  private:
    void put_in(int drive, std::size_t disk);

    std::shared_ptr<OpenHostFiles> open_files_ = std::make_shared<OpenHostFiles>();
    std::array<std::optional<Drive>, 26> drives_;
    // Each image file's one volume, by the file it is.
    struct SharedImage {
        platform::FileId file;
        std::shared_ptr<ImageVolume> image;
    };
    std::vector<SharedImage> images_;
    int current_ = 0;
    Notice tell_;
};

}  // namespace dos::host
