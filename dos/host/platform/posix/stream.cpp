#include "dos/host/platform/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "dos/host/platform/posix/errors.h"
#include "dos/host/platform/posix/move_all.h"

namespace dos::host::platform {

namespace {

int fd_of(Stream s) { return static_cast<int>(s.native()); }

}  // namespace

Stream standard_input() { return STDIN_FILENO; }
Stream standard_output() { return STDOUT_FILENO; }
Stream standard_error() { return STDERR_FILENO; }

void binary_standard_streams() {}

void prepare_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        // open gives the lowest free descriptor, which is this one.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool is_terminal(Stream stream) { return ::isatty(fd_of(stream)) == 1; }

std::size_t write_all(Stream stream, std::span<const std::uint8_t> bytes) {
    const auto write = [&](std::size_t done) {
        return ::write(fd_of(stream), bytes.data() + done, bytes.size() - done);
    };
    return posix::move_all(bytes.size(), Error::NoSpace, write).count;
}

Moved read(Stream stream, std::span<std::uint8_t> bytes) {
    ssize_t n;
    do {
        n = ::read(fd_of(stream), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {0, posix::error_of(errno)};
    return {static_cast<std::size_t>(n), Error::None};
}

}  // namespace dos::host::platform
