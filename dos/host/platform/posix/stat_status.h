// What stat says, as the platform layer's status.
#pragma once

#include <sys/stat.h>

#include "dos/host/platform/paths.h"

namespace dos::host::platform::posix {

inline Status status_of(const struct stat& st) {
    Kind kind = Kind::Other;
    if (S_ISREG(st.st_mode)) kind = Kind::File;
    if (S_ISDIR(st.st_mode)) kind = Kind::Directory;
    if (S_ISLNK(st.st_mode)) kind = Kind::Link;
    return Status{kind,
                  st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0,
                  static_cast<std::int64_t>(st.st_mtime),
                  (st.st_mode & S_IWUSR) == 0,
                  FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                  static_cast<std::uint32_t>(st.st_mode & 07777)};
}

}  // namespace dos::host::platform::posix
