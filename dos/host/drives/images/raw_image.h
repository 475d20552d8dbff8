// A raw image file, sector after sector. It is read through a handle open
// for reading only, so that an image the kit only reads (a source floppy)
// is never held for writing nor locked against other programs; the first
// write opens it for writing too, which takes the lock that keeps a second
// writer of ours off (FileDevice::open). Until then it counts as writable
// unless it is opened read-only or its host file lacks the owner's write
// bit; a host that refuses the write later makes it write-protected then.
#pragma once

#include <filesystem>
#include <memory>

#include "dos/host/fat/block_device.h"

namespace dos::images {

class RawImage final : public fat::BlockDevice {
  public:
    // reader: the image file opened for reading only (FileDevice::open).
    RawImage(std::filesystem::path path, std::unique_ptr<fat::FileDevice> reader, bool read_only);

    [[nodiscard]] std::uint64_t size() const override { return reader_->size(); }
    [[nodiscard]] bool writable() const override { return writable_; }
    [[nodiscard]] bool written_elsewhere() const override { return written_elsewhere_; }
    [[nodiscard]] bool prepare_write() override;
    [[nodiscard]] std::optional<fat::FileStamp> stamp() const override;

  private:
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    bool do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;

    std::filesystem::path path_;
    std::unique_ptr<fat::FileDevice> reader_;
    std::unique_ptr<fat::FileDevice> writer_;  // once written
    bool writable_ = false;
    bool written_elsewhere_ = false;
};

}  // namespace dos::images
