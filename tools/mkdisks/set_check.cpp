#include "tools/mkdisks/set_check.h"

#include <algorithm>
#include <sstream>

#include "dos/host/platform/utf8_path.h"
#include "tools/korpack/dat_test.h"
#include "tools/mkdisks/install_probe.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

constexpr const char* DISK1_FILES[] = {"INSTALL.EXE", "README.TXT", "KORVAL.0", "KORVAL.1"};
constexpr const char* KORVAL_1 = "KORVAL.1";
constexpr const char* KORVAL_2 = "KORVAL.2";

const RootFile* root_file(const DiskCheck& disk, std::string_view name) {
    for (const RootFile& f : disk.root) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::vector<std::string> lacking(const DiskCheck& disk) {
    std::vector<std::string> missing;
    for (const char* name : DISK1_FILES) {
        if (root_file(disk, name) == nullptr) missing.emplace_back(name);
    }
    return missing;
}

// "A, B and C", or with "or".
std::string listing(const std::vector<std::string>& names, const char* last = " and ") {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? last : ", ";
        text += names[i];
    }
    return text;
}

// The first of the disks that qualify, those that pass their checks before
// those that fail them.
std::optional<std::size_t> first_of(const std::vector<DiskCheck>& disks, auto qualifies, auto sound) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        if (!qualifies(i)) continue;
        if (sound(i)) return i;
        if (!found) found = i;
    }
    return found;
}

// Disk 1 is missing whole or in part: the disk that comes closest says
// what it lacks.
std::string disk1_missing(const std::vector<DiskCheck>& disks) {
    std::optional<std::size_t> closest;
    std::size_t fewest = std::size(DISK1_FILES);
    for (std::size_t i = 0; i < disks.size(); ++i) {
        const std::size_t n = lacking(disks[i]).size();
        if (n < fewest) {
            fewest = n;
            closest = i;
        }
    }
    std::vector<std::string> all(std::begin(DISK1_FILES), std::end(DISK1_FILES));
    if (!closest) {
        std::string why;
        if (disks.size() == 1 && disks[0].root.empty() && !disks[0].reason.empty()) why = " (" + disks[0].reason + ")";
        return "no disk holds " + listing(all, " or ") + ", the files of disk 1" + why;
    }
    return "disk 1, " + dos::host::platform::utf8_of(disks[*closest].disk) + ", lacks " +
           listing(lacking(disks[*closest]));
}

// KORVAL.1 and KORVAL.2 joined as the installer joins them into KORVAL.DAT,
// read by the installer's own decoder; nothing when a part was not read.
struct Joined {
    std::vector<std::uint8_t> bytes;
    std::uint64_t korval1_size = 0;
};
std::optional<Joined> joined(const DiskCheck& disk1, const DiskCheck& disk2) {
    const RootFile* part1 = root_file(disk1, KORVAL_1);
    const RootFile* part2 = root_file(disk2, KORVAL_2);
    if (part1 == nullptr || part2 == nullptr || part1->read_error || part2->read_error) return std::nullopt;
    Joined j;
    j.bytes = part1->bytes;
    j.bytes.insert(j.bytes.end(), part2->bytes.begin(), part2->bytes.end());
    j.korval1_size = part1->bytes.size();
    return j;
}

SetCheck::Damage place(std::uint64_t offset, const Joined& j, const DiskCheck& disk1, const DiskCheck& disk2) {
    const bool in_first = offset < j.korval1_size;
    return {in_first ? disk1.disk : disk2.disk, std::string("A:\\") + (in_first ? KORVAL_1 : KORVAL_2),
            in_first ? offset : offset - j.korval1_size};
}

std::string where(const SetCheck::Damage& d) {
    return "offset " + with_commas(d.offset) + " of " + d.file + " on " +
           dos::host::platform::utf8_of(d.disk);
}

korpack::DatTest test_of(const Joined& j) {
    std::istringstream dat(std::string(j.bytes.begin(), j.bytes.end()));
    return korpack::test_dat(dat);
}

}  // namespace

SetCheck find_set(const std::vector<DiskCheck>& disks) {
    SetCheck check;
    if (disks.empty()) {
        check.reason = "no disk was given";
        return check;
    }
    const auto sound = [&](std::size_t i) { return !disks[i].failed(); };
    check.disk1 = first_of(disks, [&](std::size_t i) { return lacking(disks[i]).empty(); }, sound);
    if (!check.disk1) {
        check.reason = disk1_missing(disks);
        return check;
    }
    const DiskCheck& disk1 = disks[*check.disk1];
    if (root_file(disk1, KORVAL_2) == nullptr) {
        check.disk2 = first_of(
            disks, [&](std::size_t i) { return i != *check.disk1 && root_file(disks[i], KORVAL_2) != nullptr; },
            [&](std::size_t i) { return !root_file(disks[i], KORVAL_2)->read_error; });
        if (!check.disk2)
            check.reason =
                "no disk but disk 1, " + dos::host::platform::utf8_of(disk1.disk) + ", holds KORVAL.2";
    }
    return check;
}

SetCheck check_set(const std::vector<DiskCheck>& disks) {
    SetCheck check = find_set(disks);
    if (!check.reason.empty()) return check;
    const DiskCheck& disk1 = disks[*check.disk1];
    const DiskCheck& disk2 = check.disk2 ? disks[*check.disk2] : disk1;

    std::vector<const DiskCheck*> inserted{&disk1};
    if (check.disk2) inserted.push_back(&disk2);
    const InstallRun run = run_install(inserted);
    const std::optional<Joined> dat = joined(disk1, disk2);
    const std::optional<korpack::DatTest> test = dat ? std::optional(test_of(*dat)) : std::nullopt;
    if (run.installed()) {
        check.verdict = SET_WOULD_INSTALL;
        check.unpacked_size = run.unpacked_size;
        check.unpacked_hashes = run.unpacked_hashes;
        if (test && test->report.outcome == korpack::UnpackOutcome::DONE && !test->whole) {
            const SetCheck::Damage end = place(test->damage_offset, *dat, disk1, disk2);
            const std::uint64_t after = test->file_size - test->damage_offset - 1;
            check.notes.push_back("the packed data ends at " + where(end) + ": the installer leaves the " +
                                  counted(after, "byte") + " after its end code unread");
        }
        return check;
    }
    check.verdict = SET_WOULD_NOT_INSTALL;
    const std::string said = run.by_break ? "the installer waits for a key no user would press there, after \"" +
                                                run.last_words + "\""
                                          : "the installer ends with exit code " + std::to_string(run.exit_code) +
                                                ": \"" + run.last_words + "\"";
    if (run.unpacking && test && !test->whole && test->report.outcome != korpack::UnpackOutcome::DONE) {
        check.damage = place(test->damage_offset, *dat, disk1, disk2);
        check.reason = "its packed data breaks at " + where(*check.damage) + " (" + test->problem + "); " + said;
    } else {
        check.reason = said;
    }
    return check;
}

std::vector<std::size_t> report_order(const SetCheck& set, std::size_t disk_count) {
    std::vector<std::size_t> order;
    for (const std::optional<std::size_t>& d : {set.disk1, set.disk2}) {
        if (d) order.push_back(*d);
    }
    for (std::size_t i = 0; i < disk_count; ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    }
    return order;
}

}  // namespace mkdisks
