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
#include "tools/output/stop_slots.h"

namespace kt_output {

using namespace stop_slots;

namespace {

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

void stop_slots::set_up_handlers() { ::SetConsoleCtrlHandler(on_stop, TRUE); }

StopCleanup::Hold::Hold() : saved_{} { holds().lock(); }

StopCleanup::Hold::~Hold() { holds().unlock(); }

}  // namespace kt_output
