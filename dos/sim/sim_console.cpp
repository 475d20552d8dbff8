// Keyboard script, console log and the end of the program.
#include <iterator>
#include <stdexcept>

#include "dos/layer_status.h"
#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_state.h"

namespace dos {

void SimMachine::push_keys(std::string_view bytes) {
    for (const char c : bytes) state_->keys.push_back({false, static_cast<std::uint8_t>(c), '\0', 0});
}

void SimMachine::push_disk_change(char letter, std::size_t disk) {
    if (disk >= state_->drive_for_setup(letter).media.size()) {
        throw std::invalid_argument("SimMachine: no such disk for the drive");
    }
    state_->keys.push_back({true, 0, letter, disk});
}

std::uint8_t SimMachine::read_char_no_echo() {
    while (!state_->keys.empty()) {
        const sim::KeyStep step = state_->keys.front();
        state_->keys.pop_front();
        if (!step.disk_change) return step.key;
        insert_disk(step.letter, step.disk);
    }
    // No key will come: DOS's break handling shows ^C and ends the program.
    state_->console_writes.emplace_back(std::begin(BREAK_ECHO), std::end(BREAK_ECHO));
    throw ProgramEnd{BREAK_STATUS, true};
}

const std::vector<std::string>& SimMachine::console_writes() const { return state_->console_writes; }

std::string SimMachine::console() const {
    std::string text;
    for (const auto& entry : state_->console_writes) text += entry;
    return text;
}

void SimMachine::terminate(std::uint8_t return_code) { throw ProgramEnd{return_code, false}; }

}  // namespace dos
