#include "dos/host/platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "dos/host/platform/posix/errors.h"
#include "dos/host/platform/posix/stat_status.h"

namespace dos::host::platform {

namespace fs = std::filesystem;
using posix::error_of;

std::optional<Status> status(const fs::path& path, Links links) {
    struct stat st {};
    const int r = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (r != 0) return std::nullopt;
    return posix::status_of(st);
}

std::optional<fs::path> canonical(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return out;
}

fs::path weakly_canonical(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::weakly_canonical(path, ec);
    return ec ? path : out;
}

std::vector<std::string> list_names(const fs::path& folder) {
    std::vector<std::string> out;
    DIR* handle = ::opendir(folder.c_str());
    if (handle == nullptr) return out;
    while (const dirent* e = ::readdir(handle)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") out.emplace_back(name);
    }
    ::closedir(handle);
    return out;
}

Error make_directory(const fs::path& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? Error::None : error_of(errno);
}

Error remove_file(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 ? Error::None : error_of(errno);
}

Error rename_replacing(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Error::None : error_of(errno);
}

bool set_permissions(const fs::path& path, std::uint32_t permissions) {
    return ::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) == 0;
}

std::optional<Space> free_space(const fs::path& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    const std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    return Space{static_cast<std::uint64_t>(st.f_bavail) * unit,
                 static_cast<std::uint64_t>(st.f_blocks) * unit};
}

bool on_read_only_volume(const fs::path& path) {
    struct statvfs st {};
    return ::statvfs(path.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0;
}

}  // namespace dos::host::platform
