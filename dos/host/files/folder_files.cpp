#include "dos/host/files/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host/files/host_file.h"

namespace dos::host {

std::uint16_t error_of_errno(int e) {
    switch (e) {
        case EROFS:
            return ERROR_FAIL_ON_INT24;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

std::uint64_t copy_in_kernel(int from, int to) {
    // Steps of a gibibyte: the kernel takes at most about two at once.
    constexpr std::size_t STEP = std::size_t{1} << 30;
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, STEP, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return copied;
        }
    }
}

namespace {

bool host_is_dir(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool host_read_only(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

Opened open_host_file(const std::filesystem::path& path, std::uint8_t access, bool write_protected,
                      const std::shared_ptr<OpenHostFiles>& open_files) {
    // The read-only attribute holds for everyone, root included, as in DOS.
    if (access != OPEN_READ && host_read_only(path)) return {ERROR_ACCESS_DENIED, nullptr};
    const bool protect = access != OPEN_READ && write_protected;
    const int flags = (access == OPEN_READ || protect ? O_RDONLY
                       : access == OPEN_WRITE         ? O_WRONLY
                                                      : O_RDWR) |
                      O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && !protect && access != OPEN_READ && errno == EROFS) {  // a file system that only says so now
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) return {0, std::make_unique<HostFile>(fd, true, open_files)};
    }
    if (fd < 0) return {error_of_errno(errno), nullptr};
    return {0, std::make_unique<HostFile>(fd, protect, open_files)};
}

Opened create_host_file(const std::filesystem::path& path, bool existing, std::uint8_t attributes,
                        bool write_protected, const std::shared_ptr<OpenHostFiles>& open_files) {
    if (existing && (host_is_dir(path) || host_read_only(path))) return {ERROR_ACCESS_DENIED, nullptr};
    if (write_protected) return {ERROR_FAIL_ON_INT24, nullptr};
    const int flags = O_RDWR | O_CLOEXEC | (existing ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return {errno == ENOENT ? std::uint16_t{ERROR_PATH_NOT_FOUND} : error_of_errno(errno), nullptr};
    if (existing) {
        // A file open through another handle, under whatever name (a hard
        // link, a symbolic link, a second drive letter), is not cut under
        // its reader: that would destroy the very bytes being copied.
        const std::optional<FileIdentity> file = identity_of(fd);
        if (!file || open_files->holds(*file) || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return {ERROR_ACCESS_DENIED, nullptr};
        }
    }
    if ((attributes & ATTR_READ_ONLY) != 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    return {0, std::make_unique<HostFile>(fd, false, open_files)};
}

std::uint16_t rename_host_file(const std::filesystem::path& source, const std::filesystem::path& target,
                               bool write_protected) {
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) != 0) {
        if (write_protected) return ERROR_FAIL_ON_INT24;
        return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : error_of_errno(errno);
    }
    // DOS refuses to rename onto a file; the copy takes over the permission
    // bits of the file it replaces (the execute bit among them).
    struct stat moved {};
    if (::stat(source.c_str(), &moved) != 0) return ERROR_FILE_NOT_FOUND;
    if (moved.st_dev == replaced.st_dev && moved.st_ino == replaced.st_ino) return 0;
    if (S_ISDIR(moved.st_mode) || S_ISDIR(replaced.st_mode) || (replaced.st_mode & S_IWUSR) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    if (write_protected) return ERROR_FAIL_ON_INT24;
    constexpr mode_t PERMISSIONS = 07777;
    if (::chmod(source.c_str(), replaced.st_mode & PERMISSIONS) != 0) return ERROR_ACCESS_DENIED;
    if (::rename(source.c_str(), target.c_str()) != 0) {
        ::chmod(source.c_str(), moved.st_mode & PERMISSIONS);
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace dos::host
