// A FAT12/FAT16 disk image as a disk: a floppy image, or the first FAT
// partition of a hard-disk image. An image the host will not let us write,
// or that another program writes, is a write-protected disk. Every drive
// letter and disk list naming one image file shares one volume: one FAT in
// memory, one lock.
#pragma once

#include <functional>
#include <memory>

#include "dos/host/drives/disk.h"
#include "dos/host/fat/volume.h"

namespace dos::host {

// Why a file cannot be a FAT disk; empty when it can.
std::string image_problem(const std::filesystem::path& image);

// The volume of one image file, shared by the disks that name it.
struct ImageVolume {
    struct Opening {
        std::shared_ptr<ImageVolume> image;
        std::string error;  // one line: why the file cannot be a FAT disk
    };
    // read_only: no disk on it will write. Either way it is opened for
    // reading only until its first write.
    static Opening open(const std::filesystem::path& image, bool read_only);

    std::unique_ptr<fat::Volume> volume;
    bool told = false;  // that another program writes it, so it is write-protected
};

class ImageDisk final : public Disk {
  public:
    struct Opening {
        std::unique_ptr<ImageDisk> disk;
        std::string error;  // one line: why the file cannot be a FAT disk
    };
    // write_protected: the tab is set, whatever the host allows.
    static Opening open_image(const std::filesystem::path& image, bool write_protected = false);
    // A disk on an image already open. told_written_elsewhere is called the
    // first time a write fails because another program writes the image.
    ImageDisk(std::filesystem::path path, std::shared_ptr<ImageVolume> image, bool write_protected,
              std::function<void()> told_written_elsewhere = {})
        : path_(std::move(path)),
          image_(std::move(image)),
          volume_(image_->volume.get()),
          tab_(write_protected),
          tell_(std::move(told_written_elsewhere)) {}

    [[nodiscard]] const std::filesystem::path& host_path() const override { return path_; }
    [[nodiscard]] bool write_protected() const override { return tab_ || !volume_->writable(); }
    // The DOS error of a disk fault; a write refused because another
    // program writes the image is said once.
    std::uint16_t fault(std::uint16_t fat_error);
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
    struct Found {
        std::uint16_t error = 0;
        fat::Dir dir;
        std::optional<fat::Entry> entry;
    };
    Found locate(const DosPath& path);
    fat::Answer<fat::Dir> directory(const Dirs& dirs);

    std::filesystem::path path_;
    std::shared_ptr<ImageVolume> image_;
    fat::Volume* volume_;
    bool tab_;
    std::function<void()> tell_;
};

}  // namespace dos::host
