// Drives and directories: select, free space, make, change, current.
#include <algorithm>

#include "dos/path_limits.h"
#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_state.h"

namespace dos {

namespace {

constexpr Result fail(std::uint16_t error) { return {true, error}; }

}  // namespace

std::uint8_t SimMachine::select_disk(std::uint8_t drive) {
    if (state_->drive(drive) != nullptr) state_->current_drive = drive;
    return sim::LOGICAL_DRIVES;
}

std::uint8_t SimMachine::current_disk() { return state_->current_drive; }

FreeSpace SimMachine::free_space(std::uint8_t drive) {
    const std::uint8_t index = drive == 0 ? state_->current_drive : static_cast<std::uint8_t>(drive - 1);
    const sim::Drive* known = state_->drive(index);
    if (known == nullptr) return {INVALID_DRIVE_MARK, 0, 0, 0};
    return known->space;
}

Result SimMachine::make_dir(const char* path) {
    const sim::DosPath parsed = state_->parse(path);
    if (parsed.error != 0 || parsed.empty || parsed.trailing_separator || parsed.name_refused) {
        return fail(ERROR_PATH_NOT_FOUND);
    }
    if (parsed.drive_only) return fail(ERROR_ACCESS_DENIED);
    if (parsed.components.empty()) return fail(ERROR_PATH_NOT_FOUND);
    if (parsed.names_dir) return fail(state_->target(parsed) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    auto dir = state_->parent_dir(parsed);
    if (!dir) return fail(ERROR_PATH_NOT_FOUND);
    if (dir->child(parsed.components.back()) || device_named(parsed.components.back())) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (state_->write_protected(parsed.drive)) return fail(ERROR_FAIL_ON_INT24);
    dir->children.push_back(sim::make_dir_node(parsed.components.back()));
    return {false, 0};
}

Result SimMachine::change_dir(const char* path) {
    const sim::DosPath parsed = state_->parse(path);
    if (parsed.empty) return fail(ERROR_FILE_NOT_FOUND);
    if (parsed.error != 0 || parsed.name_refused) return fail(ERROR_PATH_NOT_FOUND);
    auto node = state_->target(parsed);
    if (!node || !node->is_dir()) return fail(ERROR_PATH_NOT_FOUND);
    if (joined_length(parsed.components) > LONGEST_CURRENT_DIR) return fail(ERROR_PATH_NOT_FOUND);
    state_->drive(parsed.drive)->current_dir = parsed.components;
    return {false, 0};
}

Result SimMachine::current_dir(std::uint8_t drive, std::span<char, 64> path) {
    const std::uint8_t index = drive == 0 ? state_->current_drive : static_cast<std::uint8_t>(drive - 1);
    const sim::Drive* known = state_->drive(index);
    if (known == nullptr) return fail(ERROR_INVALID_DRIVE);
    std::string text;
    for (const auto& component : known->current_dir) {
        if (!text.empty()) text += '\\';
        text += component;
    }
    // DOS keeps at most 63 characters of it.
    const std::size_t length = std::min<std::size_t>(text.size(), path.size() - 1);
    std::copy_n(text.begin(), length, path.begin());
    path[length] = '\0';
    return {false, 0x0100};
}

}  // namespace dos
