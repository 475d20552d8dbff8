#include "tools/output/output_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "tools/output/no_replace_rename.h"
#include "tools/output/stop_cleanup.h"
#include "tools/output/temporary_name.h"
#include "tools/system/system_calls.h"

namespace kt_output {

namespace fs = std::filesystem;

namespace {

// Folders inside a temporary are synced this deep; the tools nest less.
constexpr int SYNC_DEPTH = 4;

using kt_system::names_in;

int sync_path(const fs::path& path) { return kt_system::sync_folder(path); }

// The folder that holds path: its new entry survives a crash.
int sync_parent(const fs::path& path) {
    return sync_path(path.parent_path().empty() ? "." : path.parent_path());
}

// The folder and those in it: after a crash the swap finds them whole.
int sync_folders(const fs::path& folder, int depth) {
    std::vector<std::string> names;
    if (const int error = names_in(folder, names)) return error;
    for (const std::string& name : names) {
        const std::optional<kt_system::Facts> st = kt_system::facts(folder / name, false);
        if (depth < SYNC_DEPTH && st && st->type == kt_system::Type::FOLDER) {
            if (const int error = sync_folders(folder / name, depth + 1)) return error;
        }
    }
    return sync_path(folder);
}

bool is_folder(const fs::path& path) {
    const std::optional<kt_system::Facts> st = kt_system::facts(path, false);
    return st && st->type == kt_system::Type::FOLDER;
}

bool empty_folder(const fs::path& path) {
    std::vector<std::string> names;
    return names_in(path, names) == 0 && names.empty();
}

bool same_file(const fs::path& a, const fs::path& b) {
    const std::optional<kt_system::Facts> x = kt_system::facts(a, false);
    const std::optional<kt_system::Facts> y = kt_system::facts(b, false);
    return x && y && x->device == y->device && x->inode == y->inode;
}

}  // namespace

OutputFolder::~OutputFolder() { discard(); }

int OutputFolder::create() {
    discard();
    const fs::path target = kt_system::link_target(path_);
    const std::optional<kt_system::Facts> old = kt_system::facts(target, true);
    const bool replaces = old && old->type == kt_system::Type::FOLDER;
    const StopCleanup::Hold hold;
    for (unsigned attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        const fs::path name = temporary_beside(target, attempt);
        const int made = kt_system::make_folder(name);
        if (made == 0) {
            temporary_ = name;
            cleanup_slot_ = StopCleanup::remember(temporary_, StopCleanup::Kind::FOLDER);
            if (replaces) {
                if (const int error = kt_system::set_mode(name, old->mode)) {
                    discard();
                    return error;
                }
            }
            return 0;
        }
        if (made != EEXIST) return made;
    }
    return EEXIST;
}

int OutputFolder::commit() {
    conflict_.clear();
    if (temporary_.empty()) return EBADF;
    if (const int error = sync_folders(temporary_, 0)) return error;
    const fs::path target = kt_system::link_target(path_);
    const StopCleanup::Hold hold;
    int missing = 0;
    const std::optional<kt_system::Facts> old = kt_system::facts(target, false, &missing);
    if (!old) {
        if (missing != ENOENT) return missing;
        if (const int error = rename_without_replacing(temporary_, target)) return error;
        put_in_place();
        return sync_parent(target);
    }
    if (old->type != kt_system::Type::FOLDER) return ENOTDIR;

    // What the folder holds: names the new one replaces, and names it lacks,
    // which are carried over, files by a second link (both folders hold
    // them until the swap), folders and files that cannot be linked moved.
    std::vector<std::string> names;
    if (const int error = names_in(target, names)) return error;
    std::vector<std::string> replaced;
    std::vector<std::string> linked;
    std::vector<std::string> moved;
    for (const std::string& name : names) {
        if (!kt_system::facts(temporary_ / name, false)) {
            (is_folder(target / name) ? moved : linked).push_back(name);
            continue;
        }
        if (protected_.count(name) != 0) {
            conflict_ = name;
            return EEXIST;
        }
        if (is_folder(target / name) && !empty_folder(target / name)) {
            conflict_ = name;
            return ENOTEMPTY;
        }
        replaced.push_back(name);
    }
    std::vector<std::string> carried;  // linked, for the clean-up
    for (const std::string& name : linked) {
        if (kt_system::hard_link(target / name, temporary_ / name) == 0) {
            carried.push_back(name);
        } else {
            moved.push_back(name);
        }
    }
    // Undoes the carrying over, for a swap that does not happen.
    std::vector<std::string> moved_over;
    const auto undo = [&](int error) {
        for (const std::string& name : moved_over)
            kt_system::rename_replacing(temporary_ / name, target / name);
        for (const std::string& name : carried) kt_system::remove_file(temporary_ / name);
        return error;
    };
    for (const std::string& name : moved) {
        if (const int error = kt_system::rename_replacing(target / name, temporary_ / name)) {
            conflict_ = name;
            return undo(error);
        }
        moved_over.push_back(name);
    }
    sync_path(temporary_);

    // The swap. The old folder ends up at `old_at`.
    fs::path old_at = temporary_;
    bool swapped = false;
    if (const int error = kt_system::exchange(temporary_, target); error == 0) {
        swapped = true;
    } else if (error != EINVAL && error != ENOSYS && error != ENOTSUP) {
        return undo(error);
    }
    if (!swapped) {
        // Two renames, the folder aside first.
        int error = EEXIST;
        for (unsigned attempt = TEMPORARY_ATTEMPTS; attempt < 2 * TEMPORARY_ATTEMPTS && error == EEXIST; ++attempt) {
            old_at = temporary_beside(target, attempt);
            error = rename_without_replacing(target, old_at);
        }
        if (error != 0) return undo(error);
        if ((error = kt_system::rename_replacing(temporary_, target)) != 0) {
            kt_system::rename_replacing(old_at, target);
            return undo(error);
        }
    }
    sync_parent(target);

    // The old folder: its names the new one replaced go, the second names
    // of the carried files go, and anything put in it meanwhile goes back.
    std::vector<std::string> left;
    names_in(old_at, left);
    for (const std::string& name : left) {
        const fs::path entry = old_at / name;
        const bool carried_here = std::find(carried.begin(), carried.end(), name) != carried.end();
        const bool replaced_here = std::find(replaced.begin(), replaced.end(), name) != replaced.end();
        if (carried_here && same_file(entry, target / name)) {
            kt_system::remove_file(entry);
        } else if (replaced_here) {
            if (kt_system::remove_file(entry) != 0) kt_system::remove_folder(entry);
        } else {
            rename_without_replacing(entry, target / name);
        }
    }
    // What could not go back stays where it is, never removed by a stop.
    kt_system::remove_folder(old_at);
    put_in_place();
    return 0;
}

void OutputFolder::put_in_place() {
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
    temporary_.clear();
    StopCleanup::result_in_place();
}

void OutputFolder::discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove_all(temporary_, ignored);
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
}

int write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes, std::int64_t time) {
    kt_system::Handle fd = kt_system::NO_HANDLE;
    if (const int error = kt_system::create_new(path, fd)) return error;
    int error = kt_system::write_all(fd, bytes);
    if (error == 0) error = kt_system::set_time(fd, time);
    if (error == 0) error = kt_system::sync(fd);
    if (const int closed = kt_system::close(fd); closed != 0 && error == 0) error = closed;
    if (error != 0) kt_system::remove_file(path);
    return error;
}

}  // namespace kt_output
