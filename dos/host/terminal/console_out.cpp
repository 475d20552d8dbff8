#include "dos/host/terminal/console_out.h"

#include "dos/host/terminal/cp437.h"

namespace dos::host {

std::size_t write_all(platform::Stream out, std::string_view text) {
    return platform::write_all(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

ConsoleOut::ConsoleOut(platform::Stream out) : out_(out), terminal_(platform::is_terminal(out)) {}

std::size_t ConsoleOut::write(std::span<const std::uint8_t> bytes) {
    if (!terminal_) return platform::write_all(out_, bytes);
    const std::string shown = translate(bytes);
    return write_all(out_, shown) == shown.size() ? bytes.size() : 0;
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
