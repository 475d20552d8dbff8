#include "dos/host/write_protect.h"

#include <sys/statvfs.h>

namespace dos::host {

bool on_read_only_mount(const std::filesystem::path& path) {
    struct statvfs fs {};
    return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool refused_as_read_only(int error, const std::filesystem::path& path) {
    return error == EROFS || ((error == EACCES || error == EPERM) && on_read_only_mount(path));
}

}  // namespace dos::host
