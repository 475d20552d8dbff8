// The standard streams as HANDLEs. A console is written in UTF-16 through
// WriteConsoleW, which shows every character whatever the console's code
// page; anything else gets the exact bytes.
#include "dos/host/platform/stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string_view>

#include "dos/host/platform/windows/console_text.h"
#include "dos/host/platform/windows/errors.h"

namespace dos::host::platform {

namespace {

HANDLE handle_of(Stream s) { return reinterpret_cast<HANDLE>(s.native()); }

Stream stream_of(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

bool is_console(HANDLE h) {
    DWORD mode = 0;
    return ::GetConsoleMode(h, &mode) != 0;
}

void write_console(HANDLE h, std::string_view text) {
    for (const windows::ConsolePiece& piece : windows::console_pieces(text)) {
        if (piece.column) {
            CONSOLE_SCREEN_BUFFER_INFO info{};
            if (::GetConsoleScreenBufferInfo(h, &info)) {
                info.dwCursorPosition.X = static_cast<SHORT>(*piece.column);
                ::SetConsoleCursorPosition(h, info.dwCursorPosition);
            }
            continue;
        }
        for (std::size_t done = 0; done < piece.text.size();) {
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(piece.text.size() - done, 16384));
            if (!::WriteConsoleW(h, piece.text.data() + done, want, &n, nullptr) || n == 0) return;
            done += n;
        }
    }
}

}  // namespace

Stream standard_input() { return stream_of(::GetStdHandle(STD_INPUT_HANDLE)); }
Stream standard_output() { return stream_of(::GetStdHandle(STD_OUTPUT_HANDLE)); }
Stream standard_error() { return stream_of(::GetStdHandle(STD_ERROR_HANDLE)); }

void binary_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

void prepare_standard_streams() {
    // A program started without one of them gets the null device; a reader
    // that goes away makes a write fail, and no signal comes of it here.
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE h = ::GetStdHandle(which);
        if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        const HANDLE null =
            ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
    }
}

bool is_terminal(Stream stream) { return is_console(handle_of(stream)); }

std::size_t write_all(Stream stream, std::span<const std::uint8_t> bytes) {
    const HANDLE h = handle_of(stream);
    if (is_console(h)) {
        // The console takes all of it: what it cannot show is dropped.
        write_console(h, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return bytes.size();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(h, bytes.data() + done, want, &n, nullptr) || n == 0) break;
        done += n;
    }
    return done;
}

Moved read(Stream stream, std::span<std::uint8_t> bytes) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::ReadFile(handle_of(stream), bytes.data(), want, &n, nullptr)) {
        const DWORD e = ::GetLastError();
        // The writer of a pipe has gone: the end of the input.
        if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return {0, Error::None};
        return {0, windows::error_of(e)};
    }
    return {n, Error::None};
}

}  // namespace dos::host::platform
