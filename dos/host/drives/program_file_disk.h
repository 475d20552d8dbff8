// The program's own file when it lies outside every drive: DOS reports it
// in the current directory of the current drive, as if typed at that
// prompt, so there it must be found. This disk lies over each disk of that
// drive and leads the program's name, and that name with another extension
// (a copy written beside it), to the host folder the file is in; every
// other name goes to the disk below.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "dos/host/drives/disk.h"

namespace dos::host {

class DriveTable;

class ProgramFileDisk final : public Disk {
  public:
    // dir: the directory the program is reported in; program: its
    // canonical host path.
    ProgramFileDisk(std::unique_ptr<Disk> below, Dirs dir, const std::filesystem::path& program);

    [[nodiscard]] const Disk& below() const { return *below_; }

    [[nodiscard]] const std::filesystem::path& host_path() const override { return below_->host_path(); }
    [[nodiscard]] std::optional<std::filesystem::path> folder() const override { return below_->folder(); }
    [[nodiscard]] bool write_protected() const override { return below_->write_protected(); }
    FreeSpace free_space() override { return below_->free_space(); }
    bool has_directory(const Dirs& dirs) override { return below_->has_directory(dirs); }
    Lookup find(const Dirs& dirs, const std::string& name) override;

    std::uint16_t make_dir(const Dirs& dirs, const std::string& name) override;
    Opened create(const Dirs& dirs, const std::string& name, std::uint8_t attributes, bool exclusive,
                  const FileTable& files) override;
    Opened open(const Dirs& dirs, const std::string& name, std::uint8_t access) override;
    std::uint16_t remove(const Dirs& dirs, const std::string& name) override;
    std::uint16_t rename(const Dirs& from_dirs, const std::string& from_name, const Dirs& to_dirs,
                         const std::string& to_name) override;
    // The program's file is not listed: a search never finds it.
    ListingResult list(const Dirs& dirs) override { return below_->list(dirs); }
    std::optional<std::filesystem::path> host_file(const Dirs& dirs, const std::string& name) override;

  private:
    // The host file behind the program's name or a copy beside it.
    [[nodiscard]] std::optional<std::filesystem::path> program_file(const Dirs& dirs,
                                                                    const std::string& name) const;
    // A change to the program's files meets the disk's write-protect tab
    // or a read-only mount.
    [[nodiscard]] bool protected_at(const std::filesystem::path& path) const;

    std::unique_ptr<Disk> below_;
    Dirs dir_;
    std::filesystem::path program_;
    std::string dos_name_;   // the program's name as a DOS path cuts it
    std::string dos_stem_;   // that name without its extension
    std::string host_stem_;  // the host file name without its extension
};

// Lays a ProgramFileDisk over each disk of the current drive, at its
// current directory; program is the executable's canonical host path.
void place_program_file(DriveTable& drives, const std::filesystem::path& program);

}  // namespace dos::host
