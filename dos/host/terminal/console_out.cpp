#include "dos/host/terminal/console_out.h"

#include <unistd.h>

#include <cerrno>

#include "dos/host/terminal/cp437.h"

namespace dos::host {

std::size_t write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

ConsoleOut::ConsoleOut(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

std::size_t ConsoleOut::write(std::span<const std::uint8_t> bytes) {
    if (!terminal_) return write_all(fd_, bytes.data(), bytes.size());
    const std::string shown = translate(bytes);
    return write_all(fd_, shown.data(), shown.size()) == shown.size() ? bytes.size() : 0;
}

// After the 80th column the PC's cursor is on the next row at once, so 80
// characters and "\r\n" leave a blank row; a terminal would wait.
void ConsoleOut::advance(std::string& out) {
    if (++column_ == COLUMNS) {
        out += "\r\n";
        column_ = 0;
    }
}

std::string ConsoleOut::translate(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        switch (b) {
            case '\r':
                out += '\r';
                column_ = 0;
                break;
            case '\n':
                // The PC moves down and keeps the column; a terminal may
                // return to the start, so the column is set again.
                out += '\n';
                if (column_ > 0) out += "\x1b[" + std::to_string(column_ + 1) + "G";
                break;
            case '\a':
                out += '\a';
                break;
            case '\b':
                if (column_ > 0) {
                    out += '\b';
                    --column_;
                }
                break;
            case '\t':
                do {
                    out += ' ';
                    advance(out);
                } while (column_ % 8 != 0);
                break;
            default:
                append_cp437_utf8(b, out);
                advance(out);
                break;
        }
    }
    return out;
}

}  // namespace dos::host
