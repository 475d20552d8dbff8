#include "dos/sim/sim_state.h"

#include <algorithm>
#include <stdexcept>

#include "dos/ascii_case.h"
#include "dos/path_limits.h"

namespace dos {

using sim::DosPath;
using sim::Node;

sim::Drive* SimMachine::State::drive(std::uint8_t index) const {
    if (index >= drives.size()) return nullptr;
    return drives[index].get();
}

bool SimMachine::State::write_protected(std::uint8_t index) const {
    const sim::Drive* d = drive(index);
    return d != nullptr && d->write_protected[d->inserted];
}

sim::Drive& SimMachine::State::drive_for_setup(char letter) const {
    const char upper = ascii_upper(letter);
    if (upper < 'A' || upper > 'Z' || !drives[static_cast<std::size_t>(upper - 'A')]) {
        throw std::invalid_argument(std::string("SimMachine: no drive ") + letter);
    }
    return *drives[static_cast<std::size_t>(upper - 'A')];
}

std::optional<std::uint16_t> SimMachine::State::count_call(Op op) {
    const int call = ++op_calls[static_cast<std::size_t>(op)];
    const auto fault = std::find_if(faults.begin(), faults.end(),
                                    [&](const auto& f) { return f.op == op && f.at_call == call; });
    if (fault == faults.end()) return std::nullopt;
    const std::uint16_t error = fault->error;
    faults.erase(fault);
    return error;
}

DosPath SimMachine::State::parse(const char* text, bool wildcards) const {
    const std::size_t length = text == nullptr ? 0 : std::string_view(text).size();
    const bool drive_given = length >= 2 && text[1] == ':';
    DosPath path = resolve(text, wildcards);
    if (path.error != 0) return path;
    const std::size_t full = 3 + joined_length(path.components);
    if (path_text_length(length, drive_given) > LONGEST_PATH || full > LONGEST_PATH) {
        path.error = ERROR_PATH_NOT_FOUND;
    }
    return path;
}

DosPath SimMachine::State::resolve(const char* text, bool wildcards) const {
    DosPath path;
    const std::string_view view = text == nullptr ? std::string_view{} : std::string_view{text};
    const sim::PathText split = sim::split_path(view);
    path.empty = view.empty();
    path.trailing_separator = split.trailing_separator;
    path.drive = split.drive_letter ? static_cast<std::uint8_t>(*split.drive_letter - 'A') : current_drive;
    const sim::Drive* target_drive = drive(path.drive);
    if (split.bad_drive || target_drive == nullptr) {
        path.error = ERROR_PATH_NOT_FOUND;
        return path;
    }
    path.drive_only = split.drive_letter && !split.absolute && split.components.empty();
    if (!split.absolute) path.components = target_drive->current_dir;
    path.names_dir = true;
    for (std::size_t i = 0; i < split.components.size(); ++i) {
        const std::string_view raw = split.components[i];
        const bool last = i + 1 == split.components.size();
        if (raw == ".") continue;
        if (raw == "..") {
            // DOS refuses to climb above the root ("CD .." there fails).
            if (path.components.empty()) {
                path.error = ERROR_PATH_NOT_FOUND;
                return path;
            }
            path.components.pop_back();
            continue;
        }
        auto name = sim::normalise_name(raw, wildcards && last);
        if (!name) {
            if (!last) {
                path.error = ERROR_PATH_NOT_FOUND;
                return path;
            }
            path.name_refused = true;
            path.names_dir = false;
            return path;
        }
        path.components.push_back(std::move(*name));
        path.names_dir = !last;
    }
    if (!split.components.empty() && (split.components.back() == "." || split.components.back() == "..")) {
        path.names_dir = true;
    }
    return path;
}

DosPath SimMachine::State::setup_path(std::string_view text) const {
    const std::string copy(text);
    DosPath parsed = resolve(copy.c_str());
    if (parsed.error != 0 || parsed.name_refused) throw std::invalid_argument("SimMachine: bad path " + copy);
    for (const std::string& component : parsed.components) {
        if (device_named(component)) throw std::invalid_argument("SimMachine: a device name: " + copy);
    }
    return parsed;
}

std::shared_ptr<Node> SimMachine::State::find(std::string_view text) const {
    const std::string copy(text);
    const DosPath parsed = resolve(copy.c_str());
    if (parsed.error != 0 || parsed.name_refused) return nullptr;
    return target(parsed);
}

namespace {

std::shared_ptr<Node> walk(const std::shared_ptr<Node>& root, const std::vector<std::string>& components,
                           std::size_t count) {
    std::shared_ptr<Node> node = root;
    for (std::size_t i = 0; i < count; ++i) {
        if (!node->is_dir()) return nullptr;
        node = node->child(components[i]);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

std::shared_ptr<Node> SimMachine::State::parent_dir(const DosPath& path) const {
    const sim::Drive* d = drive(path.drive);
    if (d == nullptr || path.components.empty()) return nullptr;
    auto node = walk(d->media[d->inserted], path.components, path.components.size() - 1);
    return node && node->is_dir() ? node : nullptr;
}

std::shared_ptr<Node> SimMachine::State::target(const DosPath& path) const {
    const sim::Drive* d = drive(path.drive);
    if (d == nullptr) return nullptr;
    return walk(d->media[d->inserted], path.components, path.components.size());
}

}  // namespace dos
