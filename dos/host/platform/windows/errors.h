// GetLastError's codes as the platform layer's errors.
#pragma once

#include <windows.h>

#include <string>

#include "dos/host/platform/error.h"

namespace dos::host::platform::windows {

inline Error error_of(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return Error::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return Error::NotFound;
        case ERROR_DIRECTORY:
            return Error::NotADirectory;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return Error::Exists;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD:
            return Error::AccessDenied;
        case ERROR_WRITE_PROTECT:
            return Error::ReadOnlyFileSystem;
        case ERROR_TOO_MANY_OPEN_FILES:
            return Error::TooManyOpen;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
        case ERROR_NOT_ENOUGH_QUOTA:
            return Error::NoSpace;
        case ERROR_LOCK_VIOLATION:
            return Error::WouldBlock;
        default:
            return Error::Other;
    }
}

// The system's own words for the code, without the line end it adds.
std::string reason_of(DWORD code);

}  // namespace dos::host::platform::windows
