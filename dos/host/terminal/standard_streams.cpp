#include "dos/host/terminal/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "dos/host/terminal/console_out.h"
#include "dos/host/terminal/raw_terminal.h"

namespace dos::host {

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

void show_beside_screen(int error, std::string_view title, std::string_view line) {
    if (::isatty(error) != 0) {
        set_terminal_title(error, title);
        return;
    }
    const std::string shown = std::string(line) + "\n";
    write_all(error, shown.data(), shown.size());
}

}  // namespace dos::host
