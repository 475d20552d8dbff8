// DOS error codes as INT 21h reports them in AX with the carry set (and as
// 59h names them after a critical error), one table for every machine.
#pragma once

#include <cstdint>

namespace dos {

enum : std::uint16_t {
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_ACCESS = 12,
    ERROR_INVALID_DRIVE = 15,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NO_MORE_FILES = 18,
    // What 59h reports after the critical-error handler chose Fail.
    ERROR_WRITE_PROTECT = 19,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    // A name that is already taken (5Ah tries another).
    ERROR_FILE_EXISTS = 80,
    // A critical error (INT 24h) answered "Fail", such as a write to a
    // write-protected disk.
    ERROR_FAIL_ON_INT24 = 83,
};

}  // namespace dos
