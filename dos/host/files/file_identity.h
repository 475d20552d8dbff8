// Which host file a descriptor holds, whatever path led to it: hard links,
// symbolic links and two drive letters on one folder all meet here.
#pragma once

#include <sys/types.h>

#include <optional>

namespace dos::host {

struct FileIdentity {
    dev_t device;
    ino_t inode;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identity_of(int fd);

}  // namespace dos::host
