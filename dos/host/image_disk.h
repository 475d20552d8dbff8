// A FAT12/FAT16 disk image as a disk: a floppy image, or the first FAT
// partition of a hard-disk image. An image the host will not let us write
// is a write-protected disk.
#pragma once

#include <memory>

#include "dos/host/disk.h"
#include "dos/host/fat/volume.h"

namespace dos::host {

// Why a file cannot be a FAT disk; empty when it can.
std::string image_problem(const std::filesystem::path& image);

class ImageDisk final : public Disk {
  public:
    struct Opening {
        std::unique_ptr<ImageDisk> disk;
        std::string error;  // one line: why the file cannot be a FAT disk
    };
    // write_protected: the tab is set, whatever the host allows.
    static Opening open_image(const std::filesystem::path& image, bool write_protected = false);

    [[nodiscard]] const std::filesystem::path& host_path() const override { return path_; }
    [[nodiscard]] std::optional<std::filesystem::path> folder() const override { return std::nullopt; }
    [[nodiscard]] bool write_protected() const override { return !volume_->writable(); }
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
    std::optional<std::filesystem::path> host_file(const Dirs&, const std::string&) override {
        return std::nullopt;
    }

  private:
    ImageDisk(std::filesystem::path path, std::unique_ptr<fat::Volume> volume)
        : path_(std::move(path)), volume_(std::move(volume)) {}

    struct Found {
        std::uint16_t error = 0;
        fat::Dir dir;
        std::optional<fat::Entry> entry;
    };
    Found locate(const Dirs& dirs, const std::string& name);
    fat::Answer<fat::Dir> directory(const Dirs& dirs);

    std::filesystem::path path_;
    std::unique_ptr<fat::Volume> volume_;
};

}  // namespace dos::host
