// The bytes a FAT volume lives on: a host image file, or memory for tests
// and the fuzzer. Every access is checked against the device's size here,
// so nothing above can read or write outside the image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/host/platform/file.h"

namespace dos::fat {

// What another program's write changes in the file behind a device.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the file's modification time, in the host's finest unit
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class BlockDevice {
  public:
    virtual ~BlockDevice() = default;
    BlockDevice(const BlockDevice&) = delete;
    BlockDevice& operator=(const BlockDevice&) = delete;

    [[nodiscard]] virtual std::uint64_t size() const = 0;
    // False for a write-protected disk: every write then fails.
    [[nodiscard]] virtual bool writable() const = 0;
    // Read only because another program holds the image for writing.
    [[nodiscard]] virtual bool written_elsewhere() const { return false; }
    // Readies a writable() device for its first write; false when it turns
    // out that it may not be written after all.
    [[nodiscard]] virtual bool prepare_write() { return writable(); }
    // The stamp of the file behind it now; nothing for a device that no
    // other program can reach.
    [[nodiscard]] virtual std::optional<FileStamp> stamp() const { return std::nullopt; }

    // False when the range leaves the device or the host fails.
    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> bytes);
    [[nodiscard]] bool write(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  protected:
    BlockDevice() = default;

  private:
    [[nodiscard]] bool inside(std::uint64_t offset, std::size_t count) const;
    virtual bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
    virtual bool do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

class MemoryDevice final : public BlockDevice {
  public:
    explicit MemoryDevice(std::vector<std::uint8_t> bytes, bool writable = true)
        : bytes_(std::move(bytes)), writable_(writable) {}

    [[nodiscard]] std::uint64_t size() const override { return bytes_.size(); }
    [[nodiscard]] bool writable() const override { return writable_; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    bool do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;

    std::vector<std::uint8_t> bytes_;
    bool writable_;
};

// The part of a device one volume lives in, at the device's own offsets:
// whatever the volume's code computes, nothing outside is read or written.
class VolumeWindow final : public BlockDevice {
  public:
    VolumeWindow(std::unique_ptr<BlockDevice> device, std::uint64_t first, std::uint64_t end)
        : device_(std::move(device)), first_(first), end_(end) {}

    [[nodiscard]] std::uint64_t size() const override { return end_; }
    [[nodiscard]] bool writable() const override { return device_->writable(); }
    [[nodiscard]] bool written_elsewhere() const override { return device_->written_elsewhere(); }
    [[nodiscard]] bool prepare_write() override { return device_->prepare_write(); }
    [[nodiscard]] std::optional<FileStamp> stamp() const override { return device_->stamp(); }

  private:
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
        return offset >= first_ && device_->read(offset, bytes);
    }
    bool do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return offset >= first_ && device_->write(offset, bytes);
    }

    std::unique_ptr<BlockDevice> device_;
    std::uint64_t first_;
    std::uint64_t end_;
};

class FileDevice final : public BlockDevice {
  public:
    // Opens an image file for reading and writing, or for reading only
    // when asked, when the host refuses writes, when the file lacks its
    // owner's write bit (a write-protected disk, as a read-only file is for
    // every user) or when another program writes it already.
    // Nothing, and a line in error, when it cannot be opened at all.
    static std::unique_ptr<FileDevice> open(const std::filesystem::path& path, std::string& error,
                                            bool read_only = false);
    [[nodiscard]] std::uint64_t size() const override { return size_; }
    [[nodiscard]] bool writable() const override { return writable_; }
    [[nodiscard]] bool written_elsewhere() const override { return written_elsewhere_; }

  private:
    FileDevice(host::platform::File file, std::uint64_t size, bool writable, bool written_elsewhere)
        : file_(std::move(file)), size_(size), writable_(writable), written_elsewhere_(written_elsewhere) {}
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    bool do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;

    host::platform::File file_;
    std::uint64_t size_;
    bool writable_;
    bool written_elsewhere_;
};

}  // namespace dos::fat
