#include "dos/host/fat/block_device.h"

#include <cstring>

#include "dos/host/platform/utf8_path.h"

namespace dos::fat {

bool BlockDevice::inside(std::uint64_t offset, std::size_t count) const {
    return offset <= size() && count <= size() - offset;
}

bool BlockDevice::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    return inside(offset, bytes.size()) && do_read(offset, bytes);
}

bool BlockDevice::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return writable() && inside(offset, bytes.size()) && do_write(offset, bytes);
}

bool MemoryDevice::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(bytes.data(), bytes_.data() + offset, bytes.size());
    return true;
}

bool MemoryDevice::do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
    return true;
}

std::unique_ptr<FileDevice> FileDevice::open(const std::filesystem::path& path, std::string& error,
                                             bool read_only) {
    namespace platform = host::platform;
    platform::Opened opened;
    opened.error = platform::Error::AccessDenied;
    if (!read_only) opened = platform::open_file(path, platform::Access::ReadWrite);
    bool writable = opened.error == platform::Error::None;
    if (!writable && (read_only || opened.error == platform::Error::AccessDenied ||
                      opened.error == platform::Error::ReadOnlyFileSystem)) {
        opened = platform::open_file(path, platform::Access::Read);
    }
    if (opened.error != platform::Error::None) {
        error = dos::host::platform::utf8_of(path) + ": " + opened.reason;
        return nullptr;
    }
    const std::optional<platform::Status> st = opened.file.status();
    if (!st || st->kind != platform::Kind::File) {
        error = dos::host::platform::utf8_of(path) + ": not an image file";
        return nullptr;
    }
    if (st->read_only) writable = false;
    // Two writers of one image, each with the FAT in its memory, would
    // spoil it: a second program gets it write-protected. (Drive letters
    // of one program on one image share one volume and one open.)
    bool elsewhere = false;
    if (writable) {
        const platform::Lock lock = opened.file.lock_for_writing();
        writable = lock == platform::Lock::Taken;
        elsewhere = lock == platform::Lock::HeldElsewhere;
    }
    return std::unique_ptr<FileDevice>(new FileDevice(std::move(opened.file), st->size, writable, elsewhere));
}

bool FileDevice::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    // Short when the file shrank under us, or the host failed.
    return file_.read_at(offset, bytes).count == bytes.size();
}

bool FileDevice::do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return file_.write_at(offset, bytes).count == bytes.size();
}

}  // namespace dos::fat
