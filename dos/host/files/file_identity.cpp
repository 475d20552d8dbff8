#include "dos/host/files/file_identity.h"

#include <sys/stat.h>

namespace dos::host {

std::optional<FileIdentity> identity_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace dos::host
