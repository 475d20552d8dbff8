// The program's own file when it lies outside every drive: DOS reports it
// in the current directory of the current drive, as if typed at that
// prompt, so there it must be found. This disk lies over each disk of that
// drive and leads the program's name, and that name with another extension
// (a copy written beside it), to the host folder the file is in; every
// other name goes to the disk below.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dos/host/drives/disk.h"
#include "dos/host/drives/host_tree.h"
#include "dos/host/files/open_host_files.h"

namespace dos::host {

class ProgramFileDisk final : public Disk {
  public:
    // dir: the directory the program is reported in; program: its
    // canonical host path; below_folder: the folder of the disk below, when
    // it is one (a rename may move a file between it and the program's
    // folder); open_files: every file the machine's folder disks hold open.
    ProgramFileDisk(std::unique_ptr<Disk> below, std::optional<HostTree> below_folder, Dirs dir,
                    const std::filesystem::path& program, std::shared_ptr<OpenHostFiles> open_files);

    [[nodiscard]] const std::filesystem::path& host_path() const override { return below_->host_path(); }
    [[nodiscard]] bool write_protected() const override { return below_->write_protected(); }
    FreeSpace free_space() override { return below_->free_space(); }
    bool has_directory(const Dirs& dirs) override { return below_->has_directory(dirs); }
    Lookup find(const DosPath& path) override;

    std::uint16_t make_dir(const DosPath& path) override;
    Opened create(const DosPath& path, std::uint8_t attributes, bool exclusive) override;
    Opened open(const DosPath& path, std::uint8_t access) override;
    std::uint16_t remove(const DosPath& path) override;
    std::uint16_t rename(const DosPath& from, const DosPath& to) override;
    // The program's file is not listed: a search never finds it.
    ListingResult list(const Dirs& dirs) override { return below_->list(dirs); }

  private:
    // The host file behind the program's name or a copy beside it.
    [[nodiscard]] std::optional<std::filesystem::path> program_file(const DosPath& path) const;
    // The host file a name leads to, the program's or on the folder below.
    [[nodiscard]] std::optional<std::filesystem::path> host_file(const DosPath& path) const;
    // A change to the program's files meets the disk's write-protect tab
    // or a read-only mount.
    [[nodiscard]] bool protected_at(const std::filesystem::path& path) const;

    std::unique_ptr<Disk> below_;
    std::optional<HostTree> below_folder_;
    Dirs dir_;
    std::filesystem::path program_;
    std::shared_ptr<OpenHostFiles> open_files_;
    std::string dos_name_;   // the program's name as a DOS path cuts it
    std::string dos_stem_;   // that name without its extension
    std::string host_stem_;  // the host file name without its extension
};

}  // namespace dos::host
