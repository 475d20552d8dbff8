// How a call into the operating system failed, in the few kinds the DOS
// layer answers differently; every implementation maps its own codes here.
#pragma once

#include <cstdint>

namespace dos::host::platform {

enum class Error : std::uint8_t {
    None,
    NotFound,            // no such file, or a folder of the path is missing
    NotADirectory,       // a part of the path is a file
    Exists,              // an exclusive create met a name already taken
    AccessDenied,        // the host refuses: permissions, a folder, a lock
    ReadOnlyFileSystem,  // the volume takes no writes
    TooManyOpen,         // the process or the system has no handle left
    NoSpace,             // the volume, a quota or a file size limit is full
    WouldBlock,          // a lock another program holds
    Other,
};

}  // namespace dos::host::platform
