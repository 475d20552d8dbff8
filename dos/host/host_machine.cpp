#include "dos/host/host_machine.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "dos/device_names.h"
#include "dos/host/bulk/block_pieces.h"
#include "dos/host/cpu_flags.h"
#include "dos/host/drives/dos_path.h"
#include "dos/host/drives/drive_table.h"
#include "dos/host/drives/free_space.h"
#include "dos/host/drives/program_file_disk.h"
#include "dos/host/files/file_table.h"
#include "dos/host/files/search_table.h"
#include "dos/host/platform/console.h"
#include "dos/host/platform/process.h"
#include "dos/host/program_identity.h"
#include "dos/host/terminal/console_out.h"
#include "dos/host/terminal/keyboard_in.h"
#include "dos/host/terminal/notices.h"
#include "dos/host/video_bios.h"
#include "dos/layer_status.h"
#include "dos/path_limits.h"
#include "dos/search_pattern.h"
#include "dos/unique_name.h"

namespace dos {

namespace fs = std::filesystem;
using host::Dirs;
using host::DosPath;
using host::Drive;
using host::PathEnd;

namespace {

// A text without its zero byte within this is refused unread.
constexpr std::size_t LONGEST_PATH_TEXT = 260;
constexpr std::uint16_t STANDARD_HANDLES = 5;

constexpr Result ok(std::uint16_t value = 0) { return {false, value}; }

// What the machine cannot be set up without (a good drive map, the working
// directory, the executable's path) ends the run before the program
// starts, with one line on standard error.
[[noreturn]] void refuse_to_start(const std::string& why) {
    host::write_all(host::platform::standard_error(), why + "\n");
    std::exit(SET_UP_FAILED_STATUS);
}
constexpr Result fail(std::uint16_t error) { return {true, error}; }

// What a file service answers for a path that ends without a name: a path
// ending in a backslash has no file part at all, other texts name no file.
std::uint16_t no_name_error(PathEnd end) {
    return end == PathEnd::Root || end == PathEnd::TrailingSeparator ? ERROR_PATH_NOT_FOUND
                                                                     : ERROR_FILE_NOT_FOUND;
}

// AUX and PRN (handles 3 and 4): devices with nothing behind them here,
// which take every byte and give none.
constexpr std::uint16_t FIRST_DEVICE_WITHOUT_HOST = 3;

}  // namespace

struct HostMachine::State {
    State(const DriveMap& map, const fs::path& working_dir, const fs::path& program_path,
          std::vector<std::string> arguments, HostStreams s)
        : drives(map, working_dir,
                 [error = s.error](const std::string& title, const std::string& line) {
                     host::show_beside_screen(error, title, line);
                 }),
          program(program_path, drives),
          tail(host::command_tail_of(arguments)),
          streams(s),
          console(s.output),
          keyboard(s.input, s.output) {
        environment = {0x00, 0x01, 0x00};
        environment.insert(environment.end(), program.dos_path().begin(), program.dos_path().end());
        environment.push_back(0x00);
        if (!program.in_drive()) place_program_file();
        keyboard.on_disk_change([this] { drives.change_disks_by_hand(); });
    }

    // A DOS path read into its drive and names, before anything is looked
    // up, and the drive it names (none when the drive is unknown).
    struct Where {
        DosPath path;
        Drive* d = nullptr;
    };
    Where where(const char* text, bool wildcards);

    // The program's file over each disk of the current drive, at its
    // current directory.
    void place_program_file();

    // The console (handles 0 to 2, CON) and the devices with nothing behind
    // them (AUX, PRN, NUL and the like).
    Result device_read(Device device, std::span<std::uint8_t> buffer);
    Result device_write(Device device, std::span<const std::uint8_t> bytes);

    [[noreturn]] void end_by_break();

    // Whether the bulk paths take a handle to the file table: neither a
    // standard handle nor a device's, which go as the DOS calls would.
    [[nodiscard]] bool is_file(std::uint16_t handle) const {
        return handle >= STANDARD_HANDLES && !files.device(handle);
    }

    // Another disk of the drive's list that holds what a call looks for,
    // unless a file of the drive is open.
    bool change_disk_for(const DosPath& path, const std::function<bool(host::Disk&)>& holds);

    host::DriveTable drives;
    host::ProgramIdentity program;
    std::vector<std::uint8_t> environment;
    std::string tail;
    HostStreams streams;
    host::ConsoleOut console;
    host::KeyboardIn keyboard;
    host::FileTable files;
    host::SearchTable searches;
    std::array<bool, STANDARD_HANDLES> standard_closed{};
    std::uint8_t video_mode = 3;
};

HostMachine::State::Where HostMachine::State::where(const char* text, bool wildcards) {
    Where w;
    const std::size_t length = text == nullptr ? LONGEST_PATH_TEXT : ::strnlen(text, LONGEST_PATH_TEXT);
    if (length == LONGEST_PATH_TEXT) {
        w.path.error = ERROR_PATH_NOT_FOUND;
        return w;
    }
    const host::DriveSplit split = host::split_drive(std::string_view(text, length));
    const bool drive_given = split.drive >= 0 || split.bad_drive;
    const int drive = split.drive >= 0 ? split.drive : drives.current();
    w.d = split.bad_drive ? nullptr : drives.drive(drive);
    if (w.d == nullptr || path_text_length(length, drive_given) > LONGEST_PATH) {
        w.path.error = ERROR_PATH_NOT_FOUND;
        return w;
    }
    w.path = host::parse_path(split.rest, w.d->current_dir, wildcards);
    w.path.drive = drive;
    w.path.drive_given = drive_given;
    if (w.path.error == 0 && w.path.full_length() > LONGEST_PATH) w.path.error = ERROR_PATH_NOT_FOUND;
    return w;
}

void HostMachine::State::place_program_file() {
    const Drive* d = drives.drive(drives.current());
    if (d == nullptr) return;
    const Dirs dir = d->current_dirs();
    drives.lay_over(drives.current(), [&](std::unique_ptr<host::Disk> below, const host::HostTree* folder) {
        return std::make_unique<host::ProgramFileDisk>(
            std::move(below), folder != nullptr ? std::optional(*folder) : std::nullopt, dir,
            program.host_path(), drives.open_files());
    });
}

Result HostMachine::State::device_read(Device device, std::span<std::uint8_t> buffer) {
    if (device == Device::Null) return ok(0);
    const std::size_t want = buffer.size() > 0xFFFF ? 0xFFFF : buffer.size();
    const host::platform::Moved n = host::platform::read(streams.input, buffer.first(want));
    return n.error != host::platform::Error::None ? fail(ERROR_ACCESS_DENIED)
                                                  : ok(static_cast<std::uint16_t>(n.count));
}

Result HostMachine::State::device_write(Device device, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> taken = bytes.first(bytes.size() > 0xFFFF ? 0xFFFF : bytes.size());
    // DOS takes every byte for a device whatever becomes of it: a closed
    // pipe or a full disk behind the console is not the program's error.
    if (device == Device::Console) {
        if (keyboard.break_typed()) end_by_break();
        console.write(taken);
    }
    return ok(static_cast<std::uint16_t>(taken.size()));
}

bool HostMachine::State::change_disk_for(const DosPath& path, const std::function<bool(host::Disk&)>& holds) {
    return !files.holds_drive(path.drive) && drives.change_disk_for(path.drive, holds);
}

void HostMachine::State::end_by_break() {
    keyboard.restore();
    host::platform::write_all(streams.output, BREAK_ECHO);
    std::exit(BREAK_STATUS);
}

std::unique_ptr<HostMachine> HostMachine::start(int argc, char** argv) {
    host::platform::prepare_standard_streams();
    std::string why;
    const std::optional<fs::path> cwd = host::platform::working_directory(why);
    if (!cwd) refuse_to_start("cannot tell the working directory: " + why);
    DriveMapResult map = drive_map_from_environment(*cwd);
    if (!map.map) refuse_to_start("DOSDRIVES: " + map.error);
    const std::optional<fs::path> exe = host::platform::executable_path(argc > 0 ? argv[0] : "", *cwd);
    if (!exe) refuse_to_start("cannot tell where this program's executable lies");
    std::vector<std::string> arguments = host::platform::arguments(argc, argv);
    host::platform::end_on_break(host::platform::standard_output());
    return std::make_unique<HostMachine>(std::move(*map.map), *cwd, *exe, std::move(arguments));
}

HostMachine::HostMachine(DriveMap drives, const fs::path& working_dir, const fs::path& program_path,
                         std::vector<std::string> arguments, HostStreams streams)
    : state_(std::make_unique<State>(drives, working_dir, program_path, std::move(arguments), streams)) {}

HostMachine::~HostMachine() = default;

bool HostMachine::program_in_drive() const { return state_->program.in_drive(); }

std::uint8_t HostMachine::read_char_no_echo() {
    const std::optional<std::uint8_t> key = state_->keyboard.next();
    if (!key) state_->end_by_break();
    state_->drives.waited_for_key();
    return *key;
}

std::uint8_t HostMachine::select_disk(std::uint8_t drive) {
    if (state_->drives.drive(drive) != nullptr) state_->drives.set_current(drive);
    return static_cast<std::uint8_t>(state_->drives.last_drive());
}

std::uint8_t HostMachine::current_disk() { return static_cast<std::uint8_t>(state_->drives.current()); }

std::uint16_t HostMachine::dos_version() { return 0x0005; }

FreeSpace HostMachine::free_space(std::uint8_t drive) {
    constexpr FreeSpace UNKNOWN{INVALID_DRIVE_MARK, 0, 0, 0};
    const int index = drive == 0 ? state_->drives.current() : drive - 1;
    const Drive* d = state_->drives.drive(index);
    if (d == nullptr) return UNKNOWN;
    return d->disk().free_space();
}

Result HostMachine::make_dir(const char* path) {
    const State::Where w = state_->where(path, false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    switch (p.end) {
        case PathEnd::Name:
            break;
        case PathEnd::Empty:
            return fail(p.drive_given ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        case PathEnd::DotName:
            return fail(ERROR_ACCESS_DENIED);
        default:
            return fail(ERROR_PATH_NOT_FOUND);
    }
    if (device_named(p.name)) {
        return fail(w.d->disk().has_directory(p.dirs) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    }
    const std::uint16_t error = w.d->disk().make_dir(p);
    return error != 0 ? fail(error) : ok();
}

Result HostMachine::change_dir(const char* path) {
    if (path != nullptr && path[0] == '\0') return fail(ERROR_FILE_NOT_FOUND);
    const State::Where w = state_->where(path, false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end == PathEnd::Invalid) return fail(ERROR_PATH_NOT_FOUND);
    if (p.end == PathEnd::Empty) return ok();  // "C:": that drive's directory stays

    const Dirs names = p.as_directory();
    const std::string dir = host::join_components(names);
    if (dir.size() > LONGEST_CURRENT_DIR || !w.d->disk().has_directory(names))
        return fail(ERROR_PATH_NOT_FOUND);
    w.d->current_dir = dir;
    return ok();
}

Result HostMachine::create(const char* path, std::uint8_t attributes) {
    if ((attributes & (ATTR_VOLUME_LABEL | ATTR_DIRECTORY)) != 0) return fail(ERROR_ACCESS_DENIED);
    const State::Where w = state_->where(path, false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end != PathEnd::Name) return fail(ERROR_PATH_NOT_FOUND);
    if (const std::optional<Device> device = device_named(p.name)) {
        if (!w.d->disk().has_directory(p.dirs)) return fail(ERROR_PATH_NOT_FOUND);
        return state_->files.add_device(*device);
    }
    host::Opened made = w.d->disk().create(p, attributes, false);
    if (made.error != 0) return fail(made.error);
    return state_->files.add(std::move(made.file), OPEN_READ_WRITE, p.drive);
}

Result HostMachine::open(const char* path, std::uint8_t access_mode) {
    const std::uint8_t access = access_mode & 0x07;
    if (access > OPEN_READ_WRITE) return fail(ERROR_INVALID_ACCESS);
    const State::Where w = state_->where(path, false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end != PathEnd::Name) return fail(no_name_error(p.end));
    if (const std::optional<Device> device = device_named(p.name)) {
        if (!w.d->disk().has_directory(p.dirs)) return fail(ERROR_PATH_NOT_FOUND);
        return state_->files.add_device(*device);
    }
    host::Opened opened = w.d->disk().open(p, access);
    const auto holds = [&](host::Disk& disk) {
        const host::Lookup found = disk.find(p);
        return found.exists && (found.attributes & ATTR_DIRECTORY) == 0;
    };
    if ((opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND) &&
        state_->change_disk_for(p, holds)) {
        opened = w.d->disk().open(p, access);
    }
    if (opened.error != 0) return fail(opened.error);
    return state_->files.add(std::move(opened.file), access, p.drive);
}

Result HostMachine::close(std::uint16_t handle) {
    if (handle < STANDARD_HANDLES) {
        if (state_->standard_closed[handle]) return fail(ERROR_INVALID_HANDLE);
        state_->standard_closed[handle] = true;
        return ok();
    }
    return state_->files.close(handle);
}

Result HostMachine::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    if (handle < STANDARD_HANDLES) {
        if (state_->standard_closed[handle]) return fail(ERROR_INVALID_HANDLE);
        return state_->device_read(handle < FIRST_DEVICE_WITHOUT_HOST ? Device::Console : Device::Null,
                                   buffer);
    }
    if (const std::optional<Device> device = state_->files.device(handle)) {
        return state_->device_read(*device, buffer);
    }
    return state_->files.read(handle, buffer);
}

Result HostMachine::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    if (handle < STANDARD_HANDLES) {
        if (state_->standard_closed[handle]) return fail(ERROR_INVALID_HANDLE);
        if (handle == HANDLE_STDERR) {
            const std::size_t taken = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
            // As for any device, whatever becomes of it.
            host::platform::write_all(state_->streams.error, bytes.first(taken));
            return ok(static_cast<std::uint16_t>(taken));
        }
        // Handle 0 is the console too.
        return state_->device_write(handle < FIRST_DEVICE_WITHOUT_HOST ? Device::Console : Device::Null,
                                    bytes);
    }
    if (const std::optional<Device> device = state_->files.device(handle)) {
        return state_->device_write(*device, bytes);
    }
    return state_->files.write(handle, bytes);
}

SeekResult HostMachine::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    if (handle < STANDARD_HANDLES) {
        if (state_->standard_closed[handle]) return {true, ERROR_INVALID_HANDLE};
        return {false, 0};  // a device has no position
    }
    if (state_->files.device(handle)) return {false, 0};
    return state_->files.seek(handle, origin, offset);
}

Result HostMachine::create_unique(std::span<char> path, std::uint8_t attributes) {
    if ((attributes & (ATTR_VOLUME_LABEL | ATTR_DIRECTORY)) != 0) return fail(ERROR_ACCESS_DENIED);
    const std::size_t slot = unique_name_slot(path);
    if (slot == path.size()) return fail(ERROR_PATH_NOT_FOUND);
    const State::Where w = state_->where(path.data(), false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end == PathEnd::Name || p.end == PathEnd::Invalid) return fail(ERROR_PATH_NOT_FOUND);
    host::Disk& disk = w.d->disk();
    if (!disk.has_directory(p.dirs)) return fail(ERROR_PATH_NOT_FOUND);
    // Another process may take a name between the look and the create: the
    // exclusive create itself is the test.
    std::uint32_t n = host::platform::unique_seed();
    for (int tries = 0; tries < 1000; ++tries, ++n) {
        write_unique_name(path, slot, n);
        const DosPath named = p.with_name(std::string(path.data() + slot));
        if (named.full_length() > LONGEST_PATH) {
            path[slot] = '\0';
            return fail(ERROR_PATH_NOT_FOUND);
        }
        host::Opened made = disk.create(named, attributes, true);
        if (made.error == ERROR_FILE_EXISTS) continue;
        if (made.error != 0) {
            path[slot] = '\0';
            return fail(made.error);
        }
        return state_->files.add(std::move(made.file), OPEN_READ_WRITE, p.drive);
    }
    path[slot] = '\0';
    return fail(ERROR_ACCESS_DENIED);
}

Result HostMachine::delete_file(const char* path) {
    const State::Where w = state_->where(path, false);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end != PathEnd::Name) return fail(no_name_error(p.end));
    if (device_named(p.name)) {
        return fail(w.d->disk().has_directory(p.dirs) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    }
    const std::uint16_t error = w.d->disk().remove(p);
    return error != 0 ? fail(error) : ok();
}

Result HostMachine::rename(const char* old_path, const char* new_path) {
    const State::Where from = state_->where(old_path, false);
    const DosPath& a = from.path;
    if (a.error != 0) return fail(a.error);
    const State::Where to = state_->where(new_path, false);
    const DosPath& b = to.path;
    if (b.error != 0) return fail(b.error);
    if (a.drive != b.drive) return fail(ERROR_NOT_SAME_DEVICE);
    if (a.end != PathEnd::Name) return fail(no_name_error(a.end));
    if (b.end != PathEnd::Name) return fail(ERROR_PATH_NOT_FOUND);
    if (device_named(a.name) || device_named(b.name)) return fail(ERROR_ACCESS_DENIED);
    const std::uint16_t error = from.d->disk().rename(a, b);
    return error != 0 ? fail(error) : ok();
}

Result HostMachine::current_dir(std::uint8_t drive, std::span<char, 64> path) {
    const int index = drive == 0 ? state_->drives.current() : drive - 1;
    const Drive* d = state_->drives.drive(index);
    if (d == nullptr) return fail(ERROR_INVALID_DRIVE);
    const std::size_t n = std::min(d->current_dir.size(), path.size() - 1);
    std::memcpy(path.data(), d->current_dir.data(), n);
    path[n] = '\0';
    return ok();
}

Result HostMachine::find_first(const char* pattern, std::uint8_t attributes, FindData& dta) {
    const State::Where w = state_->where(pattern, true);
    const DosPath& p = w.path;
    if (p.error != 0) return fail(p.error);
    if (p.end != PathEnd::Name) return fail(ERROR_PATH_NOT_FOUND);
    const Dirs& components = p.dirs;
    const FcbName fcb = fcb_form(p.name);
    host::ListingResult listing = w.d->disk().list(components);
    const Result found = listing.error != 0
                             ? fail(listing.error)
                             : state_->searches.first(std::move(listing.listing), fcb, attributes, dta);
    if (found.ok()) return found;
    const auto holds = [&](host::Disk& disk) {
        host::ListingResult other = disk.list(components);
        if (other.error != 0) return false;
        host::SearchTable probe;
        FindData scratch{};
        return probe.first(std::move(other.listing), fcb, attributes, scratch).ok();
    };
    if (!state_->change_disk_for(p, holds)) return found;
    listing = w.d->disk().list(components);
    if (listing.error != 0) return fail(listing.error);
    return state_->searches.first(std::move(listing.listing), fcb, attributes, dta);
}

Result HostMachine::find_next(FindData& dta) { return state_->searches.next(dta); }

void HostMachine::terminate(std::uint8_t return_code) {
    state_->keyboard.restore();
    std::exit(return_code);
}

std::span<const std::uint8_t> HostMachine::environment_block() { return state_->environment; }

std::span<const std::uint8_t> HostMachine::command_tail() {
    return {reinterpret_cast<const std::uint8_t*>(state_->tail.data()), state_->tail.size()};
}

std::uint8_t HostMachine::get_video_mode() { return state_->video_mode; }

void HostMachine::set_video_mode(std::uint8_t mode) { state_->video_mode = mode; }

void HostMachine::read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) {
    host::read_vga_dac(first, count, buffer);
}

std::uint16_t HostMachine::flags_round_trip(std::uint16_t value) { return host::flags_of_80386(value); }

// A file's blocks in one host call; devices and closed handles as 3Fh and
// 40h would take them.
host::BlockRead HostMachine::read_block(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    if (!state_->is_file(handle)) return host::read_block_of(*this, handle, buffer);
    return state_->files.read_block(handle, buffer);
}

host::BlockWrite HostMachine::write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    if (!state_->is_file(handle)) return host::write_block_of(*this, handle, bytes);
    return state_->files.write_block(handle, bytes);
}

host::BlockRead HostMachine::read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer,
                                         host::BlockSink& sink) {
    if (!state_->is_file(handle)) return host::read_to_end_of(*this, handle, buffer, sink);
    return state_->files.read_to_end(handle, buffer, sink);
}

// Between two files in the kernel where it can.
host::BlockCopy HostMachine::copy_blocks(std::uint16_t from, std::uint16_t to,
                                         std::span<std::uint8_t> buffer) {
    if (!state_->is_file(from) || !state_->is_file(to)) return host::copy_blocks_of(*this, from, to, buffer);
    return state_->files.copy_blocks(from, to, buffer);
}

}  // namespace dos
