// File handles: create, open, close, read, write, seek, delete, rename.
#include <algorithm>

#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_state.h"
#include "dos/unique_name.h"

namespace dos {

namespace {

constexpr Result fail(std::uint16_t error) { return {true, error}; }
constexpr Result done(std::uint16_t value) { return {false, value}; }

// Past this size a file is as good as a full disk; keeps a stray seek from
// asking the host for gigabytes.
constexpr std::uint64_t FILE_SIZE_LIMIT = std::uint64_t{1} << 28;

bool standard_handle(std::uint16_t handle) { return handle < sim::FIRST_FILE_HANDLE; }

// Paths that name no file of their own ("", "C:", "\", "\SUB\") are refused.
bool names_no_file(const sim::DosPath& path) {
    return path.empty || path.trailing_separator || path.names_dir || path.components.empty();
}

// An existing file named by a path, with the directory that holds it, or
// the error DOS gives when the path names none (open and delete agree).
struct FoundFile {
    std::uint16_t error = 0;
    std::shared_ptr<sim::Node> dir;
    std::shared_ptr<sim::Node> node;  // null for a device
    std::optional<Device> device = std::nullopt;
};

template <class MachineState>
FoundFile find_file(const MachineState& state, const sim::DosPath& parsed) {
    if (parsed.error != 0) return {ERROR_PATH_NOT_FOUND, nullptr, nullptr};
    if (parsed.name_refused) return {ERROR_FILE_NOT_FOUND, nullptr, nullptr};
    if (names_no_file(parsed))
        return {parsed.empty ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, nullptr, nullptr};
    auto dir = state.parent_dir(parsed);
    if (!dir) return {ERROR_PATH_NOT_FOUND, nullptr, nullptr};
    if (const auto device = device_named(parsed.components.back())) return {0, dir, nullptr, device};
    auto node = dir->child(parsed.components.back());
    if (!node || (node->attributes & ATTR_VOLUME_LABEL) != 0) return {ERROR_FILE_NOT_FOUND, nullptr, nullptr};
    return {0, dir, node};
}

}  // namespace

Result SimMachine::create(const char* path, std::uint8_t attributes) {
    if (auto error = state_->count_call(Op::Create)) return fail(*error);
    const sim::DosPath parsed = state_->parse(path);
    if (parsed.error != 0 || parsed.name_refused) return fail(ERROR_PATH_NOT_FOUND);
    if (names_no_file(parsed)) {
        auto node = state_->target(parsed);
        return fail(node && !parsed.empty ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    }
    auto dir = state_->parent_dir(parsed);
    if (!dir) return fail(ERROR_PATH_NOT_FOUND);
    const std::optional<Device> device = device_named(parsed.components.back());
    auto node = device ? nullptr : dir->child(parsed.components.back());
    if (node && (node->is_dir() || (node->attributes & (ATTR_READ_ONLY | ATTR_VOLUME_LABEL)) != 0)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // A file open through another handle is not cut under its reader, as
    // the host layer refuses it.
    if (node && std::any_of(state_->handles.begin(), state_->handles.end(),
                            [&](const auto& open_file) { return open_file.second.node == node; })) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (!device && state_->write_protected(parsed.drive)) return fail(ERROR_FAIL_ON_INT24);
    std::uint16_t handle = sim::FIRST_FILE_HANDLE;
    while (handle < sim::HANDLE_LIMIT && state_->handles.count(handle) != 0) ++handle;
    if (handle == sim::HANDLE_LIMIT) return fail(ERROR_TOO_MANY_OPEN_FILES);
    if (device) {
        state_->handles[handle] = {nullptr, parsed.drive, OPEN_READ_WRITE, 0, device};
        return done(handle);
    }
    if (!node) {
        node = std::make_shared<sim::Node>();
        node->name = parsed.components.back();
        dir->children.push_back(node);
    }
    node->bytes.clear();
    node->attributes =
        static_cast<std::uint8_t>(attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE));
    state_->handles[handle] = {node, parsed.drive, OPEN_READ_WRITE};
    return done(handle);
}

Result SimMachine::open(const char* path, std::uint8_t access_mode) {
    if (auto error = state_->count_call(Op::Open)) return fail(*error);
    const std::uint8_t access = access_mode & 0x07;
    if (access > OPEN_READ_WRITE) return fail(ERROR_INVALID_ACCESS);
    const sim::DosPath parsed = state_->parse(path);
    FoundFile found = find_file(*state_, parsed);
    if ((found.error == ERROR_FILE_NOT_FOUND || found.error == ERROR_PATH_NOT_FOUND) &&
        state_->change_disk_for(parsed.drive, [&] {
            const FoundFile other = find_file(*state_, parsed);
            return other.error == 0 && !other.node->is_dir();
        })) {
        found = find_file(*state_, parsed);
    }
    if (found.error != 0) return fail(found.error);
    const std::shared_ptr<sim::Node>& node = found.node;
    if (node && node->is_dir()) return fail(ERROR_ACCESS_DENIED);
    if (node && (node->attributes & ATTR_READ_ONLY) != 0 && access != OPEN_READ)
        return fail(ERROR_ACCESS_DENIED);
    std::uint16_t handle = sim::FIRST_FILE_HANDLE;
    while (handle < sim::HANDLE_LIMIT && state_->handles.count(handle) != 0) ++handle;
    if (handle == sim::HANDLE_LIMIT) return fail(ERROR_TOO_MANY_OPEN_FILES);
    state_->handles[handle] = {node, parsed.drive, access, 0, found.device};
    return done(handle);
}

Result SimMachine::close(std::uint16_t handle) {
    if (auto error = state_->count_call(Op::Close)) return fail(*error);
    if (standard_handle(handle)) return done(0);
    if (state_->handles.erase(handle) == 0) return fail(ERROR_INVALID_HANDLE);
    return done(0);
}

Result SimMachine::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    if (auto error = state_->count_call(Op::Read)) return fail(*error);
    if (standard_handle(handle)) return done(0);
    const auto open_file = state_->handles.find(handle);
    if (open_file == state_->handles.end()) return fail(ERROR_INVALID_HANDLE);
    sim::OpenFile& file = open_file->second;
    if (file.device) return done(0);  // no key script behind CON: only 08h reads keys
    if (file.access == OPEN_WRITE) return fail(ERROR_ACCESS_DENIED);
    const std::vector<std::uint8_t>& bytes = file.node->bytes;
    const std::size_t count = std::min<std::size_t>(
        {buffer.size(), 0xFFFF, file.position < bytes.size() ? bytes.size() - file.position : 0});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(file.position), count, buffer.begin());
    file.position += static_cast<std::uint32_t>(count);
    return done(static_cast<std::uint16_t>(count));
}

Result SimMachine::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    if (handle == HANDLE_STDOUT) {
        state_->console_writes.emplace_back(bytes.begin(), bytes.end());
        return done(static_cast<std::uint16_t>(bytes.size()));
    }
    if (const auto open_device = state_->handles.find(handle);
        open_device != state_->handles.end() && open_device->second.device == Device::Console) {
        state_->console_writes.emplace_back(bytes.begin(), bytes.end());  // CON is the screen too
        return done(static_cast<std::uint16_t>(bytes.size()));
    }
    if (auto error = state_->count_call(Op::Write)) return fail(*error);
    if (standard_handle(handle)) return done(static_cast<std::uint16_t>(bytes.size()));
    const auto open_file = state_->handles.find(handle);
    if (open_file == state_->handles.end()) return fail(ERROR_INVALID_HANDLE);
    sim::OpenFile& file = open_file->second;
    if (file.device) return done(static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF)));
    if (file.access == OPEN_READ) return fail(ERROR_ACCESS_DENIED);
    if (state_->write_protected(file.drive)) return fail(ERROR_FAIL_ON_INT24);
    std::vector<std::uint8_t>& contents = file.node->bytes;
    if (bytes.empty()) {
        // A count of 0 sets the length to the position: cut or zero-filled.
        if (file.position <= FILE_SIZE_LIMIT) contents.resize(file.position);
        return done(0);
    }
    std::uint64_t count = std::min<std::uint64_t>(bytes.size(), 0xFFFF);
    const std::uint64_t end = std::uint64_t{file.position} + count;
    if (end > FILE_SIZE_LIMIT) count = file.position < FILE_SIZE_LIMIT ? FILE_SIZE_LIMIT - file.position : 0;
    sim::Drive& drive = *state_->drive(file.drive);
    if (drive.write_budget) {
        count = std::min(count, *drive.write_budget);
        *drive.write_budget -= count;
    }
    if (count == 0) return done(0);
    if (contents.size() < file.position + count) contents.resize(file.position + count);
    std::copy_n(bytes.begin(), count, contents.begin() + static_cast<std::ptrdiff_t>(file.position));
    file.position += static_cast<std::uint32_t>(count);
    return done(static_cast<std::uint16_t>(count));
}

SeekResult SimMachine::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    if (auto error = state_->count_call(Op::Seek)) return {true, *error};
    if (standard_handle(handle)) return {false, 0};
    const auto open_file = state_->handles.find(handle);
    if (open_file == state_->handles.end()) return {true, ERROR_INVALID_HANDLE};
    sim::OpenFile& file = open_file->second;
    if (file.device) return {false, 0};  // a device has no position
    std::uint32_t base = 0;
    switch (origin) {
        case SEEK_FROM_START:
            base = 0;
            break;
        case SEEK_FROM_CURRENT:
            base = file.position;
            break;
        case SEEK_FROM_END:
            base = static_cast<std::uint32_t>(file.node->bytes.size());
            break;
        default:
            return {true, ERROR_INVALID_FUNCTION};
    }
    // DOS adds in 32 bits without a check: before the start wraps around.
    file.position = base + static_cast<std::uint32_t>(offset);
    return {false, file.position};
}

Result SimMachine::create_unique(std::span<char> path, std::uint8_t attributes) {
    const std::size_t slot = unique_name_slot(path);
    if (slot == path.size()) return fail(ERROR_PATH_NOT_FOUND);
    const sim::DosPath parsed = state_->parse(path.data());
    if (parsed.error != 0 || parsed.name_refused) return fail(ERROR_PATH_NOT_FOUND);
    if (!parsed.empty && !parsed.trailing_separator && !parsed.components.empty())
        return fail(ERROR_PATH_NOT_FOUND);
    // Names are tried in order, so a run is repeatable and a stale file
    // of an earlier run is simply passed over.
    for (std::uint32_t n = 0;; ++n) {
        write_unique_name(path, slot, n);
        const sim::DosPath candidate = state_->parse(path.data());
        auto dir = candidate.error == 0 ? state_->parent_dir(candidate) : nullptr;
        if (!dir) {
            path[slot] = '\0';
            return fail(ERROR_PATH_NOT_FOUND);
        }
        if (!dir->child(candidate.components.back())) {
            const Result made = create(path.data(), attributes);
            if (!made.ok()) path[slot] = '\0';  // no name was taken
            return made;
        }
    }
}

Result SimMachine::delete_file(const char* path) {
    const sim::DosPath parsed = state_->parse(path);
    const FoundFile found = find_file(*state_, parsed);
    if (found.error != 0) return fail(found.error);
    const std::shared_ptr<sim::Node>& node = found.node;
    if (!node || node->is_dir() || (node->attributes & ATTR_READ_ONLY) != 0) return fail(ERROR_ACCESS_DENIED);
    if (state_->write_protected(parsed.drive)) return fail(ERROR_FAIL_ON_INT24);
    found.dir->remove_child(*node);
    return done(0);
}

Result SimMachine::rename(const char* old_path, const char* new_path) {
    const sim::DosPath from = state_->parse(old_path);
    const sim::DosPath to = state_->parse(new_path);
    if (from.error != 0 || to.error != 0) return fail(ERROR_PATH_NOT_FOUND);
    if (from.drive != to.drive) return fail(ERROR_NOT_SAME_DEVICE);
    if (from.name_refused) return fail(ERROR_FILE_NOT_FOUND);
    if (names_no_file(from)) return fail(from.empty ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    if (to.name_refused || names_no_file(to)) return fail(ERROR_PATH_NOT_FOUND);
    auto from_dir = state_->parent_dir(from);
    if (!from_dir) return fail(ERROR_PATH_NOT_FOUND);
    if (device_named(from.components.back())) return fail(ERROR_ACCESS_DENIED);
    auto node = from_dir->child(from.components.back());
    if (!node || (node->attributes & ATTR_VOLUME_LABEL) != 0) return fail(ERROR_FILE_NOT_FOUND);
    auto to_dir = state_->parent_dir(to);
    if (!to_dir) return fail(ERROR_PATH_NOT_FOUND);
    if (device_named(to.components.back())) return fail(ERROR_ACCESS_DENIED);
    // Unlike DOS, a rename onto a file replaces it in one step, as the host
    // layer does; the file moved in takes over the replaced one's attributes.
    const auto replaced = to_dir->child(to.components.back());
    if (replaced == node) return done(0);
    if (replaced && (node->is_dir() || replaced->is_dir() ||
                     (replaced->attributes & (ATTR_READ_ONLY | ATTR_VOLUME_LABEL)) != 0)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // A directory keeps its parent: DOS renames it but does not move it.
    if (node->is_dir() && to_dir != from_dir) return fail(ERROR_ACCESS_DENIED);
    if (state_->write_protected(from.drive)) return fail(ERROR_FAIL_ON_INT24);
    if (replaced) {
        node->attributes = replaced->attributes;
        to_dir->remove_child(*replaced);
    }
    node->name = to.components.back();
    if (to_dir != from_dir) {
        from_dir->remove_child(*node);
        to_dir->children.push_back(node);
    }
    return done(0);
}

}  // namespace dos
