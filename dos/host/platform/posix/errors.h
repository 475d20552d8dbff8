// errno as the platform layer's errors.
#pragma once

#include <cerrno>

#include "dos/host/platform/error.h"

namespace dos::host::platform::posix {

inline Error error_of(int e) {
    switch (e) {
        case 0:
            return Error::None;
        case ENOENT:
            return Error::NotFound;
        case ENOTDIR:
            return Error::NotADirectory;
        case EEXIST:
            return Error::Exists;
        case EACCES:
        case EPERM:
            return Error::AccessDenied;
        case EROFS:
            return Error::ReadOnlyFileSystem;
        case EMFILE:
        case ENFILE:
            return Error::TooManyOpen;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return Error::NoSpace;
        case EWOULDBLOCK:
            return Error::WouldBlock;
        default:
            return Error::Other;
    }
}

}  // namespace dos::host::platform::posix
