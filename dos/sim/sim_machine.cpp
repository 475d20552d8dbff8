// Construction, set-up and inspection of the simulated PC.
#include "dos/sim/sim_machine.h"

#include <stdexcept>

#include "dos/ascii_case.h"
#include "dos/sim/sim_state.h"

namespace dos {

using sim::Node;

namespace {

std::unique_ptr<sim::Drive> new_drive(bool floppy, std::size_t media, FreeSpace space) {
    auto drive = std::make_unique<sim::Drive>();
    drive->floppy = floppy;
    drive->space = space;
    for (std::size_t i = 0; i < media; ++i) drive->media.push_back(sim::make_dir_node(""));
    drive->write_protected.assign(media, false);
    return drive;
}

std::size_t drive_index(char letter) {
    const char upper = ascii_upper(letter);
    if (upper < 'A' || upper > 'Z') throw std::invalid_argument("SimMachine: drive letter A..Z expected");
    return static_cast<std::size_t>(upper - 'A');
}

// The medium a set-up call means: the one in the drive, or disk `disk`.
std::shared_ptr<Node> setup_root(const sim::Drive& drive, std::size_t disk) {
    if (disk == SIZE_MAX) return drive.media[drive.inserted];
    if (disk >= drive.media.size()) throw std::invalid_argument("SimMachine: no such disk in the drive");
    return drive.media[disk];
}

std::shared_ptr<Node> make_dirs(std::shared_ptr<Node> dir, const std::vector<std::string>& components,
                                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        auto next = dir->child(components[i]);
        if (!next) {
            next = sim::make_dir_node(components[i]);
            dir->children.push_back(next);
        } else if (!next->is_dir()) {
            throw std::invalid_argument("SimMachine: a file stands where a directory is asked for");
        }
        dir = next;
    }
    return dir;
}

}  // namespace

SimMachine::SimMachine() : state_(std::make_unique<State>()) {
    add_drive('C');
    set_environment({}, "A:\\INSTALL.EXE");
}

SimMachine::~SimMachine() = default;

void SimMachine::add_drive(char letter, FreeSpace space) {
    state_->drives[drive_index(letter)] = new_drive(false, 1, space);
}

void SimMachine::add_floppy(char letter, std::size_t disks) {
    state_->drives[drive_index(letter)] = new_drive(true, disks == 0 ? 1 : disks, {1, 2847, 512, 2847});
}

void SimMachine::insert_disk(char letter, std::size_t disk) {
    sim::Drive& drive = state_->drive_for_setup(letter);
    if (disk >= drive.media.size()) throw std::invalid_argument("SimMachine: no such disk for the drive");
    drive.inserted = disk;
}

void SimMachine::change_disks_by_itself(char letter) {
    state_->drive_for_setup(letter).changes_by_itself = true;
}

bool SimMachine::State::change_disk_for(std::uint8_t index, const std::function<bool()>& holds) {
    sim::Drive* d = drive(index);
    if (d == nullptr || !d->changes_by_itself || d->media.size() < 2) return false;
    for (const auto& [handle, open] : handles) {
        if (open.drive == index) return false;
    }
    const std::size_t was = d->inserted;
    for (std::size_t step = 1; step < d->media.size(); ++step) {
        d->inserted = (was + step) % d->media.size();
        if (holds()) return true;
    }
    d->inserted = was;
    return false;
}

void SimMachine::add_dir(std::string_view path, std::size_t disk) {
    const sim::DosPath parsed = state_->setup_path(path);
    const sim::Drive& drive = *state_->drive(parsed.drive);
    make_dirs(setup_root(drive, disk), parsed.components, parsed.components.size());
}

void SimMachine::add_file(std::string_view path, std::string_view bytes, std::uint8_t attributes,
                          std::size_t disk) {
    add_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), attributes,
             disk);
}

void SimMachine::add_file(std::string_view path, std::span<const std::uint8_t> bytes, std::uint8_t attributes,
                          std::size_t disk) {
    const sim::DosPath parsed = state_->setup_path(path);
    if (parsed.components.empty() || parsed.names_dir) {
        throw std::invalid_argument("SimMachine: a file needs a name: " + std::string(path));
    }
    const sim::Drive& drive = *state_->drive(parsed.drive);
    auto dir = make_dirs(setup_root(drive, disk), parsed.components, parsed.components.size() - 1);
    auto node = dir->child(parsed.components.back());
    if (!node) {
        node = std::make_shared<Node>();
        node->name = parsed.components.back();
        dir->children.push_back(node);
    } else if (node->is_dir()) {
        throw std::invalid_argument("SimMachine: a directory holds the name " + std::string(path));
    }
    node->attributes = static_cast<std::uint8_t>(attributes & ~ATTR_DIRECTORY);
    node->bytes.assign(bytes.begin(), bytes.end());
}

void SimMachine::set_attributes(std::string_view path, std::uint8_t attributes) {
    auto node = state_->find(path);
    if (!node) throw std::invalid_argument("SimMachine: nothing at " + std::string(path));
    const std::uint8_t kind = node->attributes & ATTR_DIRECTORY;
    node->attributes = static_cast<std::uint8_t>((attributes & ~ATTR_DIRECTORY) | kind);
}

void SimMachine::set_write_protected(char letter, bool on, std::size_t disk) {
    sim::Drive& drive = state_->drive_for_setup(letter);
    if (disk == SIZE_MAX) disk = drive.inserted;
    if (disk >= drive.media.size()) throw std::invalid_argument("SimMachine: no such disk in the drive");
    drive.write_protected[disk] = on;
}

void SimMachine::set_free_space(char letter, FreeSpace space) {
    state_->drive_for_setup(letter).space = space;
}

void SimMachine::fill_disk_after(char letter, std::uint64_t bytes) {
    state_->drive_for_setup(letter).write_budget = bytes;
}

void SimMachine::set_current(char letter, std::string_view dir) {
    sim::Drive& drive = state_->drive_for_setup(letter);
    const auto index = static_cast<std::uint8_t>(drive_index(letter));
    const std::string text = std::string(1, static_cast<char>('A' + index)) + ":" + std::string(dir);
    const sim::DosPath parsed = state_->setup_path(text);
    auto node = state_->target(parsed);
    if (!node || !node->is_dir()) throw std::invalid_argument("SimMachine: no directory " + text);
    drive.current_dir = parsed.components;
    state_->current_drive = index;
}

bool SimMachine::exists(std::string_view path) const { return state_->find(path) != nullptr; }

bool SimMachine::is_dir(std::string_view path) const {
    auto node = state_->find(path);
    return node && node->is_dir();
}

std::optional<std::vector<std::uint8_t>> SimMachine::file(std::string_view path) const {
    auto node = state_->find(path);
    if (!node || node->is_dir()) return std::nullopt;
    return node->bytes;
}

std::string SimMachine::file_text(std::string_view path) const {
    auto bytes = file(path);
    if (!bytes) return {};
    return {bytes->begin(), bytes->end()};
}

char SimMachine::current_drive_letter() const { return static_cast<char>('A' + state_->current_drive); }

std::string SimMachine::current_dir_of(char letter) const {
    const sim::Drive& drive = state_->drive_for_setup(letter);
    std::string text;
    for (const auto& component : drive.current_dir) text += "\\" + component;
    return text.empty() ? "\\" : text;
}

std::string SimMachine::full_path(const char* path) const {
    const sim::DosPath resolved = state_->resolve(path);
    if (resolved.error != 0) return {};
    std::string text{static_cast<char>('A' + resolved.drive), ':'};
    for (const auto& component : resolved.components) text += "\\" + component;
    return resolved.components.empty() ? text + "\\" : text;
}

std::size_t SimMachine::open_handle_count() const { return state_->handles.size(); }

bool SimMachine::handle_open(std::uint16_t handle) const { return state_->handles.count(handle) != 0; }

void SimMachine::fail_nth(Op op, int nth, std::uint16_t error) {
    state_->faults.push_back({op, state_->op_calls[static_cast<std::size_t>(op)] + nth, error});
}

int SimMachine::calls(Op op) const { return state_->op_calls[static_cast<std::size_t>(op)]; }

}  // namespace dos
