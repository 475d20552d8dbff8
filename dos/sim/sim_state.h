// What a SimMachine holds: drives with their media, open handles, the key
// script, faults, console log, video, CPU and program facts. Private to
// dos/sim; tests see it only through SimMachine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/device_names.h"
#include "dos/search_pattern.h"
#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_node.h"
#include "dos/sim/sim_path.h"

namespace dos::sim {

struct Drive {
    bool floppy = false;
    std::vector<std::shared_ptr<Node>> media;  // the root directory of each
    std::vector<bool> write_protected;         // of each medium: its tab set
    std::size_t inserted = 0;
    bool changes_by_itself = false;
    FreeSpace space{8, 16384, 512, 32768};
    std::optional<std::uint64_t> write_budget;
    std::vector<std::string> current_dir;  // components from the root

    [[nodiscard]] Node& root() const { return *media[inserted]; }
};

struct OpenFile {
    std::shared_ptr<Node> node;  // null for a device
    std::uint8_t drive;
    std::uint8_t access;
    std::uint32_t position = 0;
    std::optional<Device> device = std::nullopt;
};

struct KeyStep {
    bool disk_change;
    std::uint8_t key;
    char letter;
    std::size_t disk;
};

struct Fault {
    Op op;
    int at_call;
    std::uint16_t error;
};

// One open directory search; the position within it lives in the DTA.
struct Search {
    std::shared_ptr<Node> dir;
    FcbName pattern;  // blank-padded name and extension, '?' matches any
    std::uint8_t attributes;
    bool with_dot_entries;
};

inline constexpr int OP_COUNT = 6;
inline constexpr std::uint16_t FIRST_FILE_HANDLE = 5;
inline constexpr std::uint16_t HANDLE_LIMIT = 20;   // a program's handle table, as FILES=20 gives
inline constexpr std::uint8_t LOGICAL_DRIVES = 26;  // LASTDRIVE=Z

}  // namespace dos::sim

namespace dos {

struct SimMachine::State {
    std::array<std::unique_ptr<sim::Drive>, 26> drives;
    std::uint8_t current_drive = 2;

    std::map<std::uint16_t, sim::OpenFile> handles;
    std::deque<sim::KeyStep> keys;
    std::vector<sim::Fault> faults;
    std::array<int, sim::OP_COUNT> op_calls{};
    std::vector<std::string> console_writes;

    std::map<std::uint32_t, sim::Search> searches;
    std::uint32_t next_search_id = 1;

    Adapter adapter = Adapter::Vga;
    std::uint8_t video_mode = 3;
    std::vector<std::uint8_t> video_mode_sets;
    int dac_reads = 0;
    Cpu cpu = Cpu::I80386;
    std::uint16_t dos_version = 0x0005;
    std::vector<std::uint8_t> environment;
    std::vector<std::uint8_t> command_tail;

    // The drive by number (0 = A), or null when DOS does not know it.
    [[nodiscard]] sim::Drive* drive(std::uint8_t index) const;
    // Whether the medium in a drive has its write-protect tab set: DOS then
    // answers every change with error 83, as after "Fail" at the
    // critical-error prompt.
    [[nodiscard]] bool write_protected(std::uint8_t index) const;
    // The drive by letter; throws for set-up calls naming a missing drive.
    [[nodiscard]] sim::Drive& drive_for_setup(char letter) const;
    // Counts a call of op and answers the error of a fault planned for it.
    std::optional<std::uint16_t> count_call(Op op);
    // For a drive whose disks change by themselves, with no file of it
    // open: the next disk for which holds() is true goes in.
    bool change_disk_for(std::uint8_t drive, const std::function<bool()>& holds);
    // Takes a DOS path apart against the current drive and directories.
    // A path a service is given, with DOS's limits on its length.
    [[nodiscard]] sim::DosPath parse(const char* text, bool wildcards = false) const;
    // The same without them, for setting up and looking behind the scenes.
    [[nodiscard]] sim::DosPath resolve(const char* text, bool wildcards = false) const;
    // A set-up path under the same rules; throws when DOS would refuse it.
    [[nodiscard]] sim::DosPath setup_path(std::string_view text) const;
    // What a sound path names, or null.
    [[nodiscard]] std::shared_ptr<sim::Node> find(std::string_view text) const;
    // The directory a parsed path's parent names, or null when missing.
    [[nodiscard]] std::shared_ptr<sim::Node> parent_dir(const sim::DosPath& path) const;
    // The node a parsed path names (the root for no components), or null.
    [[nodiscard]] std::shared_ptr<sim::Node> target(const sim::DosPath& path) const;
};

}  // namespace dos
