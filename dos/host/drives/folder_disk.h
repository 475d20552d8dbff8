// A host folder as a disk: names looked up without regard to case, new
// names in upper case, a hidden file a dot file, never outside the root.
#pragma once

#include "dos/host/drives/disk.h"
#include "dos/host/drives/host_tree.h"

namespace dos::host {

class FolderDisk final : public Disk {
  public:
    // write_protected: the tab is set, whatever the host allows; a read-only
    // mount (the root's, or one met inside) is write-protected anyway.
    FolderDisk(std::filesystem::path canonical_root, bool write_protected);

    [[nodiscard]] const HostTree& tree() const { return tree_; }

    [[nodiscard]] const std::filesystem::path& host_path() const override { return tree_.root(); }
    [[nodiscard]] std::optional<std::filesystem::path> folder() const override { return tree_.root(); }
    [[nodiscard]] bool write_protected() const override { return write_protected_; }
    FreeSpace free_space() override;
    bool has_directory(const Dirs& dirs) override;
    Lookup find(const Dirs& dirs, const std::string& name) override;
    std::uint16_t make_dir(const Dirs& dirs, const std::string& name) override;
    Opened create(const Dirs& dirs, const std::string& name, std::uint8_t attributes, bool exclusive,
                  const FileTable& files) override;
    Opened open(const Dirs& dirs, const std::string& name, std::uint8_t access) override;
    std::uint16_t remove(const Dirs& dirs, const std::string& name) override;
    std::uint16_t rename(const Dirs& from_dirs, const std::string& from_name, const Dirs& to_dirs,
                         const std::string& to_name) override;
    ListingResult list(const Dirs& dirs) override;
    std::optional<std::filesystem::path> host_file(const Dirs& dirs, const std::string& name) override;

  private:
    // Whether a change at a host path meets a write-protected disk.
    [[nodiscard]] bool protected_at(const std::filesystem::path& path) const;

    HostTree tree_;
    bool write_protected_;
};

}  // namespace dos::host
