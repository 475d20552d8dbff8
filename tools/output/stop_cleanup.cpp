#include "tools/output/stop_cleanup.h"

#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "tools/output/stop_slots.h"

namespace kt_output {

namespace stop_slots {

Slot* slots() {
    constinit static Slot table[STOP_CLEANUP_SLOTS];
    return table;
}

std::atomic<bool>& result_placed() {
    constinit static std::atomic<bool> placed{false};
    return placed;
}

}  // namespace stop_slots

using namespace stop_slots;

int StopCleanup::remember(const std::filesystem::path& temporary, Kind kind) {
    static std::once_flag handlers;
    std::call_once(handlers, set_up_handlers);
    result_placed().store(false);
    // Absolute, as the handler may run wherever the process has gone.
    std::error_code failure;
    const auto text = std::filesystem::absolute(temporary, failure).native();
    if (failure) return -1;
    if (text.size() >= std::size(slots()[0].path)) return -1;
    for (int i = 0; i < STOP_CLEANUP_SLOTS; ++i) {
        Slot& slot = slots()[i];
        int expected = FREE;
        if (!slot.state.compare_exchange_strong(expected, FILLING)) continue;
        std::memcpy(slot.path, text.c_str(), (text.size() + 1) * sizeof text[0]);
        slot.state.store(kind == Kind::FILE ? A_FILE : A_FOLDER);
        return i;
    }
    return -1;
}

void StopCleanup::forget(int slot) {
    if (slot >= 0 && slot < STOP_CLEANUP_SLOTS) slots()[slot].state.store(FREE);
}

void StopCleanup::result_in_place() { result_placed().store(true); }

}  // namespace kt_output
