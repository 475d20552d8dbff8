#include "dos/host/platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/host/platform/posix/errors.h"
#include "dos/host/platform/posix/move_all.h"
#include "dos/host/platform/posix/stat_status.h"

namespace dos::host::platform {

// The descriptor behind a File, for this implementation's own files.
struct FileAccess {
    static int fd(const File& f) { return static_cast<int>(f.native_); }
    static void set(File& f, int fd) { f.native_ = fd; }
};

namespace {

using posix::error_of;
using posix::move_all;

int fd_of(const File& f) { return FileAccess::fd(f); }

}  // namespace

File::~File() {
    if (is_open()) ::close(fd_of(*this));
}

File::File(File&& other) noexcept : native_(other.native_) { other.native_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) ::close(fd_of(*this));
        native_ = other.native_;
        other.native_ = -1;
    }
    return *this;
}

bool File::is_open() const { return native_ >= 0; }

Moved File::read(std::span<std::uint8_t> bytes) {
    return move_all(bytes.size(), Error::None, [&](std::size_t done) {
        return ::read(fd_of(*this), bytes.data() + done, bytes.size() - done);
    });
}

Moved File::write(std::span<const std::uint8_t> bytes) {
    return move_all(bytes.size(), Error::NoSpace, [&](std::size_t done) {
        return ::write(fd_of(*this), bytes.data() + done, bytes.size() - done);
    });
}

Moved File::read_at(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    return move_all(bytes.size(), Error::None, [&](std::size_t done) {
        return ::pread(fd_of(*this), bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset + done));
    });
}

Moved File::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return move_all(bytes.size(), Error::NoSpace, [&](std::size_t done) {
        return ::pwrite(fd_of(*this), bytes.data() + done, bytes.size() - done,
                        static_cast<off_t>(offset + done));
    });
}

std::optional<std::uint64_t> File::position() {
    const off_t at = ::lseek(fd_of(*this), 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at);
}

bool File::set_position(std::uint64_t position) {
    return ::lseek(fd_of(*this), static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool File::resize(std::uint64_t size) { return ::ftruncate(fd_of(*this), static_cast<off_t>(size)) == 0; }

std::optional<Status> File::status() const {
    struct stat st {};
    if (::fstat(fd_of(*this), &st) != 0) return std::nullopt;
    return posix::status_of(st);
}

bool File::make_read_only() {
    struct stat st {};
    if (::fstat(fd_of(*this), &st) != 0) return false;
    return ::fchmod(fd_of(*this), st.st_mode & ~static_cast<mode_t>(0222)) == 0;
}

Lock File::lock_for_writing() {
    if (::flock(fd_of(*this), LOCK_EX | LOCK_NB) == 0) return Lock::Taken;
    return errno == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::Refused;
}

bool File::close() {
    if (!is_open()) return false;
    const int fd = fd_of(*this);
    native_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
}

Opened open_file(const std::filesystem::path& path, Access access, Creation creation) {
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::Read:
            flags |= O_RDONLY;
            break;
        case Access::Write:
            flags |= O_WRONLY;
            break;
        case Access::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    if (creation == Creation::New) flags |= O_CREAT | O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0666);
    Opened opened;
    if (fd < 0) {
        opened.error = error_of(errno);
        opened.reason = std::strerror(errno);
        return opened;
    }
    FileAccess::set(opened.file, fd);
    return opened;
}

std::uint64_t copy_in_kernel(File& from, File& to) {
    // Steps of a gibibyte: the kernel takes at most about two at once.
    constexpr std::size_t STEP = std::size_t{1} << 30;
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(fd_of(from), nullptr, fd_of(to), nullptr, STEP, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return copied;
        }
    }
}

}  // namespace dos::host::platform
