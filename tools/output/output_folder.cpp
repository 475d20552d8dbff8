#include "tools/output/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "tools/output/link_target.h"
#include "tools/output/no_replace_rename.h"
#include "tools/output/stop_cleanup.h"
#include "tools/output/temporary_name.h"

namespace kt_output {

namespace fs = std::filesystem;

namespace {

// Folders inside a temporary are synced this deep; the tools nest less.
constexpr int SYNC_DEPTH = 4;

// The names a folder holds, "." and ".." left out; errno when it cannot
// be listed.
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

int sync_path(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// The folder and those in it: after a crash the swap finds them whole.
int sync_folders(const fs::path& folder, int depth) {
    std::vector<std::string> names;
    if (const int error = names_in(folder, names)) return error;
    for (const std::string& name : names) {
        struct stat st {};
        if (depth < SYNC_DEPTH && ::lstat((folder / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (const int error = sync_folders(folder / name, depth + 1)) return error;
        }
    }
    return sync_path(folder);
}

bool is_folder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool empty_folder(const fs::path& path) {
    std::vector<std::string> names;
    return names_in(path, names) == 0 && names.empty();
}

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat x {};
    struct stat y {};
    return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace

OutputFolder::~OutputFolder() { discard(); }

int OutputFolder::create() {
    discard();
    const fs::path target = link_target(path_);
    struct stat old {};
    const bool replaces = ::stat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode);
    const StopCleanup::Hold hold;
    for (unsigned attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        const fs::path name = temporary_beside(target, attempt);
        if (::mkdir(name.c_str(), 0777) == 0) {
            temporary_ = name;
            cleanup_slot_ = StopCleanup::remember(temporary_, StopCleanup::Kind::FOLDER);
            if (replaces && ::chmod(name.c_str(), old.st_mode & 07777) != 0) {
                const int error = errno;
                discard();
                return error;
            }
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int OutputFolder::commit() {
    conflict_.clear();
    if (temporary_.empty()) return EBADF;
    if (const int error = sync_folders(temporary_, 0)) return error;
    const fs::path target = link_target(path_);
    const StopCleanup::Hold hold;
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        if (errno != ENOENT) return errno;
        if (const int error = rename_without_replacing(temporary_, target)) return error;
        StopCleanup::forget(cleanup_slot_);
        cleanup_slot_ = -1;
        temporary_.clear();
        StopCleanup::result_in_place();
        return sync_path(target.parent_path().empty() ? "." : target.parent_path());
    }
    if (!S_ISDIR(old.st_mode)) return ENOTDIR;

    // What the folder holds: names the new one replaces, and names it lacks,
    // which are carried over, files by a second link (both folders hold
    // them until the swap), folders and files that cannot be linked moved.
    std::vector<std::string> names;
    if (const int error = names_in(target, names)) return error;
    std::vector<std::string> replaced;
    std::vector<std::string> linked;
    std::vector<std::string> moved;
    for (const std::string& name : names) {
        struct stat ours {};
        if (::lstat((temporary_ / name).c_str(), &ours) != 0) {
            (is_folder(target / name) ? moved : linked).push_back(name);
            continue;
        }
        if (protected_.count(name) != 0) {
            conflict_ = name;
            return EEXIST;
        }
        if (is_folder(target / name) && !empty_folder(target / name)) {
            conflict_ = name;
            return ENOTEMPTY;
        }
        replaced.push_back(name);
    }
    std::vector<std::string> carried;  // linked, for the clean-up
    for (const std::string& name : linked) {
        if (::linkat(AT_FDCWD, (target / name).c_str(), AT_FDCWD, (temporary_ / name).c_str(), 0) == 0) {
            carried.push_back(name);
        } else {
            moved.push_back(name);
        }
    }
    // Undoes the carrying over, for a swap that does not happen.
    std::vector<std::string> moved_over;
    const auto undo = [&](int error) {
        for (const std::string& name : moved_over) ::rename((temporary_ / name).c_str(), (target / name).c_str());
        for (const std::string& name : carried) ::unlink((temporary_ / name).c_str());
        return error;
    };
    for (const std::string& name : moved) {
        if (::rename((target / name).c_str(), (temporary_ / name).c_str()) != 0) {
            conflict_ = name;
            return undo(errno);
        }
        moved_over.push_back(name);
    }
    sync_path(temporary_);

    // The swap. The old folder ends up at `old_at`.
    fs::path old_at = temporary_;
    bool swapped = false;
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        swapped = true;
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return undo(errno);
    }
#endif
    if (!swapped) {
        // Two renames, the folder aside first.
        int error = EEXIST;
        for (unsigned attempt = TEMPORARY_ATTEMPTS; attempt < 2 * TEMPORARY_ATTEMPTS && error == EEXIST; ++attempt) {
            old_at = temporary_beside(target, attempt);
            error = rename_without_replacing(target, old_at);
        }
        if (error != 0) return undo(error);
        if (::rename(temporary_.c_str(), target.c_str()) != 0) {
            error = errno;
            ::rename(old_at.c_str(), target.c_str());
            return undo(error);
        }
    }
    sync_path(target.parent_path().empty() ? "." : target.parent_path());

    // The old folder: its names the new one replaced go, the second names
    // of the carried files go, and anything put in it meanwhile goes back.
    std::vector<std::string> left;
    names_in(old_at, left);
    for (const std::string& name : left) {
        const fs::path entry = old_at / name;
        const bool carried_here = std::find(carried.begin(), carried.end(), name) != carried.end();
        const bool replaced_here = std::find(replaced.begin(), replaced.end(), name) != replaced.end();
        if (carried_here && same_file(entry, target / name)) {
            ::unlink(entry.c_str());
        } else if (replaced_here) {
            if (::unlink(entry.c_str()) != 0) ::rmdir(entry.c_str());
        } else {
            rename_without_replacing(entry, target / name);
        }
    }
    // What could not go back stays where it is, never removed by a stop.
    ::rmdir(old_at.c_str());
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
    temporary_.clear();
    StopCleanup::result_in_place();
    return 0;
}

void OutputFolder::discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove_all(temporary_, ignored);
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
}

int write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes, std::int64_t time) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    const timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    if (error == 0 && ::futimens(fd, times) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}

}  // namespace kt_output
