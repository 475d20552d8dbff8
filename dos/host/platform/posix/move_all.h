// The one loop behind every POSIX read and write that must move a whole
// span: files and streams alike.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "dos/host/platform/file.h"
#include "dos/host/platform/posix/errors.h"

namespace dos::host::platform::posix {

// Calls call(done) until size bytes are moved, a call fails or one moves
// nothing, which ends a read there and makes a write short with `nothing`.
// A call a signal interrupted is made again.
template <typename Call>
Moved move_all(std::size_t size, Error nothing, Call&& call) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = call(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {done, error_of(errno)};
        if (n == 0) return {done, nothing};
        done += static_cast<std::size_t>(n);
    }
    return {done, Error::None};
}

}  // namespace dos::host::platform::posix
