// The Windows console: raw key events through ReadConsoleInputW, the
// window title, and a console control handler for Ctrl-C, Ctrl-Break and
// the window's closing. The handler runs on a thread of its own and is
// handed no context, so what it must put back lives in one record of this
// file.
#include "dos/host/platform/console.h"

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "dos/host/platform/windows/console_keys.h"
#include "dos/host/platform/windows/wide_text.h"
#include "dos/layer_status.h"

namespace dos::host::platform {
namespace {

// What the control handler and exit() put back.
struct Armed {
    std::mutex lock;
    HANDLE in = nullptr;  // the console input in raw mode, if any
    DWORD saved_mode = 0;
    HANDLE out = nullptr;  // where the break's "^C" goes
    bool breaks = false;   // end_on_break() was called
    std::optional<std::wstring> saved_title;
    bool handler = false;
    bool exit_hook = false;
};

Armed& armed() {
    static Armed state;
    return state;
}

void put_console_back_locked(Armed& a) {
    if (a.in != nullptr) {
        ::SetConsoleMode(a.in, a.saved_mode);
        a.in = nullptr;
    }
    if (a.saved_title) {
        ::SetConsoleTitleW(a.saved_title->c_str());
        a.saved_title.reset();
    }
}

void put_console_back() {
    Armed& a = armed();
    const std::lock_guard<std::mutex> hold(a.lock);
    put_console_back_locked(a);
}

BOOL WINAPI on_control(DWORD event) {
    Armed& a = armed();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        HANDLE out = nullptr;
        {
            const std::lock_guard<std::mutex> hold(a.lock);
            if (!a.breaks && a.in == nullptr && !a.saved_title) return FALSE;
            put_console_back_locked(a);
            if (!a.breaks) return FALSE;  // the system's own break then ends it
            out = a.out;
        }
        DWORD n = 0;
        ::WriteFile(out, BREAK_ECHO, sizeof BREAK_ECHO, &n, nullptr);
        ::ExitProcess(BREAK_STATUS);
    }
    // The window closes, the user logs off: put back, then the system ends
    // the program.
    put_console_back();
    return FALSE;
}

// The control handler and exit() put the console back from now on.
void arm_ways_out(Armed& a) {
    if (!a.handler) a.handler = ::SetConsoleCtrlHandler(on_control, TRUE) != 0;
    if (!a.exit_hook) a.exit_hook = std::atexit(put_console_back) == 0;
}

HANDLE handle_of(Stream s) { return reinterpret_cast<HANDLE>(s.native()); }

Key end_of_input() { return Key{Key::Kind::End, {}, 0}; }

}  // namespace

struct ConsoleKeys::State {
    explicit State(HANDLE h) : in(h) {}

    bool enter_raw();
    void restore();

    HANDLE in;
    bool raw = false;
    std::deque<Key> pending;  // keys of one event's repeat count
    windows::KeyEventReader reader;
};

bool ConsoleKeys::State::enter_raw() {
    if (raw) return true;
    DWORD mode = 0;
    if (!::GetConsoleMode(in, &mode)) return false;
    Armed& a = armed();
    {
        const std::lock_guard<std::mutex> hold(a.lock);
        if (a.in != nullptr) return false;
        a.in = in;
        a.saved_mode = mode;
        arm_ways_out(a);
    }
    // No line input, no echo, and Ctrl-C as a key rather than a signal.
    ::SetConsoleMode(
        in, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                       ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
    raw = true;
    return true;
}

void ConsoleKeys::State::restore() {
    if (!raw) return;
    Armed& a = armed();
    const std::lock_guard<std::mutex> hold(a.lock);
    if (a.in == in) {
        ::SetConsoleMode(in, a.saved_mode);
        a.in = nullptr;
    }
    raw = false;
}

ConsoleKeys::ConsoleKeys(Stream in, Stream) : state_(std::make_unique<State>(handle_of(in))) {}

ConsoleKeys::~ConsoleKeys() { state_->restore(); }

Key ConsoleKeys::next() {
    State& s = *state_;
    s.enter_raw();
    for (;;) {
        if (!s.pending.empty()) {
            Key key = std::move(s.pending.front());
            s.pending.pop_front();
            return key;
        }
        INPUT_RECORD record{};
        DWORD n = 0;
        if (!::ReadConsoleInputW(s.in, &record, 1, &n) || n == 0) return end_of_input();
        if (record.EventType != KEY_EVENT) continue;
        for (Key& key : s.reader.keys_of(record.Event.KeyEvent)) s.pending.push_back(std::move(key));
    }
}

bool ConsoleKeys::break_typed() {
    State& s = *state_;
    if (!s.raw) return false;
    for (const Key& key : s.pending) {
        if (key.kind == Key::Kind::Character && key.text == "\x03") return true;
    }
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(s.in, &waiting) || waiting == 0) return false;
    std::vector<INPUT_RECORD> records(std::min<DWORD>(waiting, 256));
    DWORD n = 0;
    if (!::PeekConsoleInputW(s.in, records.data(), static_cast<DWORD>(records.size()), &n)) return false;
    for (DWORD i = 0; i < n; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
            r.Event.KeyEvent.uChar.UnicodeChar == 3) {
            return true;
        }
    }
    return false;
}

void ConsoleKeys::restore() { state_->restore(); }

void set_window_title(Stream, std::string_view title) {
    Armed& a = armed();
    {
        const std::lock_guard<std::mutex> hold(a.lock);
        if (!a.saved_title) {
            std::wstring old(1024, L'\0');
            const DWORD n = ::GetConsoleTitleW(old.data(), static_cast<DWORD>(old.size()));
            old.resize(n);
            a.saved_title = std::move(old);
            arm_ways_out(a);
        }
    }
    ::SetConsoleTitleW(windows::wide_of(title).c_str());
}

void end_on_break(Stream out) {
    Armed& a = armed();
    const std::lock_guard<std::mutex> hold(a.lock);
    a.out = handle_of(out);
    a.breaks = true;
    arm_ways_out(a);
}

}  // namespace dos::host::platform
