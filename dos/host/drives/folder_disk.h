// A host folder as a disk: names looked up without regard to case, new
// names in upper case, a hidden file a dot file, never outside the root.
#pragma once

#include <memory>

#include "dos/host/drives/disk.h"
#include "dos/host/drives/host_tree.h"
#include "dos/host/files/open_host_files.h"

namespace dos::host {

class FolderDisk final : public Disk {
  public:
    // write_protected: the tab is set, whatever the host allows; a read-only
    // mount (the root's, or one met inside) is write-protected anyway.
    // open_files: every file the machine's folder disks hold open.
    FolderDisk(HostTree tree, bool write_protected, std::shared_ptr<OpenHostFiles> open_files);

    [[nodiscard]] const std::filesystem::path& host_path() const override { return tree_.root(); }
    [[nodiscard]] bool write_protected() const override { return write_protected_; }
    FreeSpace free_space() override;
    bool has_directory(const Dirs& dirs) override;
    Lookup find(const DosPath& path) override;
    std::uint16_t make_dir(const DosPath& path) override;
    Opened create(const DosPath& path, std::uint8_t attributes, bool exclusive) override;
    Opened open(const DosPath& path, std::uint8_t access) override;
    std::uint16_t remove(const DosPath& path) override;
    std::uint16_t rename(const DosPath& from, const DosPath& to) override;
    ListingResult list(const Dirs& dirs) override;

  private:
    // Whether a change at a host path meets a write-protected disk.
    [[nodiscard]] bool protected_at(const std::filesystem::path& path) const;

    HostTree tree_;
    bool write_protected_;
    std::shared_ptr<OpenHostFiles> open_files_;
};

}  // namespace dos::host
