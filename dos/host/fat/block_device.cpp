#include "dos/host/fat/block_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    int fd = read_only ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    bool writable = fd >= 0;
    if (fd < 0 && (read_only || errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path.string() + ": not an image file";
        return nullptr;
    }
    if ((st.st_mode & S_IWUSR) == 0) writable = false;
    // Two writers of one image, each with the FAT in its memory, would
    // spoil it: a second program gets it write-protected. (Drive letters
    // of one program on one image share one volume and one open.)
    bool elsewhere = false;
    if (writable && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        writable = false;
        elsewhere = errno == EWOULDBLOCK;
    }
    return std::unique_ptr<FileDevice>(
        new FileDevice(fd, static_cast<std::uint64_t>(st.st_size), writable, elsewhere));
}

FileDevice::~FileDevice() { ::close(fd_); }

bool FileDevice::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the file shrank under us, or the host failed
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FileDevice::do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace dos::fat
