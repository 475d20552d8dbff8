#include "dos/host/files/write_protect.h"

#include <sys/statvfs.h>

namespace dos::host {

bool on_read_only_mount(const std::filesystem::path& path) {
    struct statvfs fs {};
    return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

}  // namespace dos::host
