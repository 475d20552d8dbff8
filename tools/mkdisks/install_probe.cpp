#include "tools/mkdisks/install_probe.h"

#include <map>
#include <set>
#include <string_view>

#include "dos/host/terminal/cp437.h"
#include "dos/sim/forwarding_machine.h"
#include "dos/sim/sim_machine.h"
#include "install/installer.h"

namespace mkdisks {

namespace {

constexpr std::string_view OUTPUT_NAME = "\\KORVAL.LFF";
constexpr std::string_view PACKED_NAME = "\\KORVAL.DAT";
constexpr std::uint8_t ENTER = '\r';

// The simulated PC with a user at its keyboard, the disks' read errors
// where the disks have them, and KORVAL.LFF counted and hashed instead of
// kept.
class Probe final : public dos::ForwardingMachine {
  public:
    Probe(dos::SimMachine& sim, std::size_t disk_count) : ForwardingMachine(sim), sim_(sim), disks_(disk_count) {}

    // Reads of that file of that disk fail from `readable` bytes on.
    void add_read_error(std::size_t disk, const std::string& name, std::uint32_t readable, std::uint16_t error) {
        unreadable_[{disk, "A:\\" + name}] = {readable, error};
    }

    std::uint8_t read_char_no_echo() override {
        switch (keys_++) {
            case 0:
                return 'C';
            case 1:
                return 'Y';
            case 2:
                // Disk 2 goes in before Enter is pressed, as a user does it.
                if (disks_ > 1) {
                    sim_.insert_disk('A', 1);
                    disk_ = 1;
                }
                return ENTER;
            default:
                return sim_.read_char_no_echo();  // none left: a break
        }
    }

    dos::Result open(const char* path, std::uint8_t access_mode) override {
        const dos::Result r = sim_.open(path, access_mode);
        if (!r.ok()) return r;
        const std::string full = sim_.full_path(path);
        // The copies create KORVAL.DAT; only the unpacking opens it.
        if (full.ends_with(PACKED_NAME)) unpacking_ = true;
        const auto bad = unreadable_.find({disk_, full});
        if (bad != unreadable_.end()) failing_[r.value] = bad->second;
        return r;
    }

    dos::Result create(const char* path, std::uint8_t attributes) override {
        const dos::Result r = sim_.create(path, attributes);
        const std::string full = sim_.full_path(path);
        if (r.ok() && full.ends_with(OUTPUT_NAME)) {
            output_ = r.value;
            output_size_ = output_position_ = 0;
            hashes_ = HashRun();
            in_order_ = true;
            made_ = true;
        }
        return r;
    }

    dos::Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        const auto bad = failing_.find(handle);
        if (bad != failing_.end()) {
            const dos::SeekResult at = sim_.seek(handle, dos::SEEK_FROM_CURRENT, 0);
            if (at.ok() && at.position + buffer.size() > bad->second.readable && !buffer.empty())
                return {true, bad->second.error};
        }
        return sim_.read(handle, buffer);
    }

    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        if (!output_ || handle != *output_) return sim_.write(handle, bytes);
        if (output_position_ != output_size_) in_order_ = false;
        if (in_order_) hashes_.add(bytes);
        output_position_ += bytes.size();
        output_size_ = std::max(output_size_, output_position_);
        return {false, static_cast<std::uint16_t>(bytes.size())};
    }

    dos::SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) override {
        if (!output_ || handle != *output_) return sim_.seek(handle, origin, offset);
        const std::int64_t base = origin == dos::SEEK_FROM_START     ? 0
                                  : origin == dos::SEEK_FROM_CURRENT ? static_cast<std::int64_t>(output_position_)
                                                                     : static_cast<std::int64_t>(output_size_);
        const std::int64_t to = base + offset;
        if (to < 0) return {true, dos::ERROR_INVALID_FUNCTION};
        output_position_ = static_cast<std::uint64_t>(to);
        return {false, static_cast<std::uint32_t>(to)};
    }

    dos::Result close(std::uint16_t handle) override {
        failing_.erase(handle);
        if (output_ && handle == *output_) output_.reset();
        return sim_.close(handle);
    }

    [[nodiscard]] bool unpacking() const { return unpacking_; }
    [[nodiscard]] bool made_output() const { return made_; }
    [[nodiscard]] std::uint64_t output_size() const { return output_size_; }
    // Its hashes, when it was written from start to end in order.
    [[nodiscard]] std::optional<FileHashes> output_hashes() {
        if (!in_order_) return std::nullopt;
        return hashes_.finish();
    }

  private:
    struct Failing {
        std::uint32_t readable;
        std::uint16_t error;
    };

    dos::SimMachine& sim_;
    std::size_t disks_;
    std::size_t disk_ = 0;  // the one in drive A:
    int keys_ = 0;
    std::map<std::pair<std::size_t, std::string>, Failing> unreadable_;
    std::map<std::uint16_t, Failing> failing_;  // open handles onto those files
    std::optional<std::uint16_t> output_;
    std::uint64_t output_size_ = 0;
    std::uint64_t output_position_ = 0;
    HashRun hashes_;
    bool in_order_ = true;
    bool made_ = false;
    bool unpacking_ = false;
};

// The installer's last message, as the user last read it: its last line
// that holds more than layout bytes.
std::string last_words(const std::string& screen) {
    std::string line;
    std::size_t end = screen.size();
    while (end > 0) {
        const std::size_t start = screen.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        line.clear();
        for (std::size_t i = from; i < end; ++i) {
            const auto b = static_cast<std::uint8_t>(screen[i]);
            // Line ends, the bell, backspaces and the square mark are layout.
            if (b >= 0x20 && b != 0xFE) line += screen[i];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(line.begin());
        if (!line.empty()) break;
        if (start == std::string::npos) break;
        end = start;
    }
    return dos::host::utf8_text_of_cp437(line);
}

}  // namespace

InstallRun run_install(const std::vector<const DiskCheck*>& disks) {
    dos::SimMachine sim;
    sim.add_floppy('A', disks.size());
    Probe probe(sim, disks.size());
    for (std::size_t d = 0; d < disks.size(); ++d) {
        for (const RootFile& file : disks[d]->root) {
            sim.add_file("A:\\" + file.name, file.bytes, file.attributes, d);
            if (file.read_error) {
                probe.add_read_error(d, file.name, static_cast<std::uint32_t>(file.bytes.size()), *file.read_error);
            }
        }
    }
    sim.add_drive('C');
    sim.set_current('C');
    sim.set_environment({}, "A:\\INSTALL.EXE");

    InstallRun run;
    try {
        install::run_installer(probe);
    } catch (const dos::ProgramEnd& end) {
        run.exit_code = end.code;
        run.by_break = end.by_break;
    }
    run.last_words = last_words(sim.console());
    run.unpacking = probe.unpacking();
    if (probe.made_output()) {
        run.unpacked_size = probe.output_size();
        run.unpacked_hashes = probe.output_hashes();
    }
    return run;
}

}  // namespace mkdisks
