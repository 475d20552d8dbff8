// The stop clean-up on Windows: a console control handler takes Ctrl-C,
// Ctrl-Break and the console's closing. It runs on a thread of its own, so
// a hold is a lock that the handler waits for: a stop that comes inside
// one is taken once it ends.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "tools/exit_status.h"
#include "tools/output/stop_cleanup.h"

namespace kt_output {

namespace {

constexpr int FREE = 0;
constexpr int FILLING = 1;  // being written: the handler passes it by
constexpr int A_FILE = 2;
constexpr int A_FOLDER = 3;

struct Slot {
    std::atomic<int> state{FREE};
    wchar_t path[4096] = {};
};

Slot* slots() {
    constinit static Slot table[STOP_CLEANUP_SLOTS];
    return table;
}

std::atomic<bool>& result_placed() {
    constinit static std::atomic<bool> placed{false};
    return placed;
}

std::recursive_mutex& holds() {
    static std::recursive_mutex lock;
    return lock;
}

// The status a stop ends with, as the interrupt's on POSIX (128 + SIGINT).
constexpr UINT STOPPED_STATUS = 130;

BOOL WINAPI on_stop(DWORD) {
    // Held until no hold is left; never given back, as the process ends.
    holds().lock();
    for (int i = 0; i < STOP_CLEANUP_SLOTS; ++i) {
        Slot& slot = slots()[i];
        const int state = slot.state.load();
        std::error_code ignored;
        if (state == A_FILE) ::DeleteFileW(slot.path);
        if (state == A_FOLDER) std::filesystem::remove_all(std::filesystem::path(slot.path), ignored);
    }
    ::ExitProcess(result_placed().load() ? static_cast<UINT>(tools::EXIT_DONE) : STOPPED_STATUS);
}

}  // namespace

int StopCleanup::remember(const std::filesystem::path& temporary, Kind kind) {
    static std::once_flag handler;
    std::call_once(handler, [] { ::SetConsoleCtrlHandler(on_stop, TRUE); });
    result_placed().store(false);
    std::error_code failure;
    const std::wstring text = std::filesystem::absolute(temporary, failure).native();
    if (failure || text.size() >= std::size(slots()[0].path)) return -1;
    for (int i = 0; i < STOP_CLEANUP_SLOTS; ++i) {
        Slot& slot = slots()[i];
        int expected = FREE;
        if (!slot.state.compare_exchange_strong(expected, FILLING)) continue;
        std::memcpy(slot.path, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        slot.state.store(kind == Kind::FILE ? A_FILE : A_FOLDER);
        return i;
    }
    return -1;
}

void StopCleanup::forget(int slot) {
    if (slot >= 0 && slot < STOP_CLEANUP_SLOTS) slots()[slot].state.store(FREE);
}

void StopCleanup::result_in_place() { result_placed().store(true); }

StopCleanup::Hold::Hold() : saved_{} { holds().lock(); }

StopCleanup::Hold::~Hold() { holds().unlock(); }

}  // namespace kt_output
