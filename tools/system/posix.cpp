#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tools/system/system_calls.h"

namespace kt_system {

namespace fs = std::filesystem;

namespace {

int fd_of(Handle h) { return static_cast<int>(h); }

int result(int r) { return r == 0 ? 0 : errno; }

Type type_of(mode_t mode) {
    if (S_ISREG(mode)) return Type::FILE;
    if (S_ISDIR(mode)) return Type::FOLDER;
    if (S_ISLNK(mode)) return Type::LINK;
    return Type::OTHER;
}

int opened(int fd, Handle& handle) {
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

}  // namespace

std::optional<Facts> facts(const fs::path& path, bool follow_links, int* error) {
    struct stat st {};
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        if (error != nullptr) *error = errno;
        return std::nullopt;
    }
    return Facts{type_of(st.st_mode), static_cast<std::uint32_t>(st.st_mode & 07777),
                 static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

fs::path link_target(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    fs::path target(real);
    std::free(real);
    return target;
}

int open_existing_for_writing(const fs::path& path, Handle& handle) {
    return opened(::open(path.c_str(), O_WRONLY | O_CLOEXEC), handle);
}

int create_new(const fs::path& path, Handle& handle) {
    return opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666), handle);
}

int open_for_reading(const fs::path& path, Handle& handle) {
    return opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC), handle);
}

Handle open_null_input() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

int write_all(Handle handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_of(handle), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

long read_some(Handle handle, std::span<std::uint8_t> bytes, int& error) {
    const ssize_t n = ::read(fd_of(handle), bytes.data(), bytes.size());
    if (n < 0) error = errno;
    return static_cast<long>(n);
}

int set_mode(Handle handle, std::uint32_t mode) {
    return result(::fchmod(fd_of(handle), static_cast<mode_t>(mode)));
}

int set_mode(const fs::path& path, std::uint32_t mode) {
    return result(::chmod(path.c_str(), static_cast<mode_t>(mode)));
}

int set_time(Handle handle, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return result(::futimens(fd_of(handle), times));
}

int set_time(const fs::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return result(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int sync(Handle handle) { return result(::fsync(fd_of(handle))); }

int sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int close(Handle handle) { return result(::close(fd_of(handle))); }

void start_writeback(Handle handle, std::uint64_t from, std::uint64_t count) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd_of(handle), static_cast<off_t>(from), static_cast<off_t>(count),
                      SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)from;
    (void)count;
#endif
}

bool writes_back_early() {
#ifdef SYNC_FILE_RANGE_WRITE
    return true;
#else
    return false;
#endif
}

int rename_replacing(const fs::path& from, const fs::path& to) {
    return result(::rename(from.c_str(), to.c_str()));
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    return result(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
#else
    (void)from;
    (void)to;
    return ENOSYS;
#endif
}

int exchange(const fs::path& a, const fs::path& b) {
#ifdef RENAME_EXCHANGE
    return result(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
#else
    (void)a;
    (void)b;
    return ENOSYS;
#endif
}

int hard_link(const fs::path& existing, const fs::path& name) {
    return result(::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0));
}

int remove_file(const fs::path& path) { return result(::unlink(path.c_str())); }

int remove_folder(const fs::path& path) { return result(::rmdir(path.c_str())); }

int make_folder(const fs::path& path) { return result(::mkdir(path.c_str(), 0777)); }

int names_in(const fs::path& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return errno;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

std::size_t name_limit(const fs::path& folder) {
    // 255 where the system does not say, the limit of every file system
    // these tools write to.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

fs::path make_scratch_folder(const std::string& stem) {
    std::string name = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) return {};
    return name;
}

Handle standard_handle(int number) { return number; }

bool is_terminal(Handle handle) { return ::isatty(fd_of(handle)) == 1; }

int terminal_columns(Handle handle) {
    winsize size{};
    if (::ioctl(fd_of(handle), TIOCGWINSZ, &size) == 0) return size.ws_col;
    return 0;
}

}  // namespace kt_system
