#include "tools/mkdisks/set_check.h"

#include <sstream>

#include "tools/korpack/dat_test.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

constexpr const char* DISK1_FILES[] = {"A:\\INSTALL.EXE", "A:\\README.TXT", "A:\\KORVAL.0", "A:\\KORVAL.1"};
constexpr const char* KORVAL_1 = "A:\\KORVAL.1";
constexpr const char* KORVAL_2 = "A:\\KORVAL.2";

bool present(const DiskCheck& disk, std::string_view path) {
    const FileCheck* f = disk.file(path);
    return f != nullptr && f->verdict != "FAIL (Cant Open)";
}

// "A, B and C".
std::string listing(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

SetCheck incomplete(std::string reason) {
    SetCheck check;
    check.reason = std::move(reason);
    return check;
}

SetCheck would_not_install(std::string reason) {
    SetCheck check;
    check.verdict = SET_WOULD_NOT_INSTALL;
    check.reason = std::move(reason);
    return check;
}

}  // namespace

std::vector<std::string> set_files_to_keep() { return {KORVAL_1, KORVAL_2}; }

SetCheck check_set(const std::vector<DiskCheck>& disks) {
    if (disks.empty()) return incomplete("no disk was given");
    const DiskCheck& disk1 = disks.front();
    std::vector<std::string> missing;
    for (const char* path : DISK1_FILES) {
        if (!present(disk1, path)) missing.emplace_back(path + 3);
    }
    if (!missing.empty()) {
        return incomplete("the first disk, " + disk1.disk.string() + ", lacks " + listing(missing) +
                          (disk1.files.empty() && !disk1.reason.empty() ? " (" + disk1.reason + ")" : ""));
    }
    const DiskCheck* disk2 = nullptr;
    for (std::size_t i = 1; i < disks.size() && disk2 == nullptr; ++i) {
        if (present(disks[i], KORVAL_2)) disk2 = &disks[i];
    }
    if (disk2 == nullptr) return incomplete("no disk after the first holds KORVAL.2");

    // What the installer copies must be readable whole.
    std::vector<std::string> unreadable;
    for (const char* path : DISK1_FILES) {
        if (!disk1.file(path)->hashes) unreadable.push_back(std::string(path) + " of " + disk1.disk.string());
    }
    if (!disk2->file(KORVAL_2)->hashes) unreadable.push_back(std::string(KORVAL_2) + " of " + disk2->disk.string());
    if (!unreadable.empty()) return would_not_install(listing(unreadable) + " cannot be read");

    // KORVAL.DAT as the installer joins it.
    const std::vector<std::uint8_t>& part1 = disk1.kept.at(KORVAL_1);
    const std::vector<std::uint8_t>& part2 = disk2->kept.at(KORVAL_2);
    std::string joined(part1.begin(), part1.end());
    joined.append(part2.begin(), part2.end());
    std::istringstream dat(std::move(joined));
    const korpack::DatTest test = korpack::test_dat(dat);
    if (!test.whole) {
        SetCheck check = would_not_install({});
        const bool in_first = test.damage_offset < part1.size();
        check.damage = SetCheck::Damage{in_first ? disk1.disk : disk2->disk, in_first ? KORVAL_1 : KORVAL_2,
                                 in_first ? test.damage_offset : test.damage_offset - part1.size()};
        check.reason = "its packed data breaks at offset " + with_commas(check.damage->offset) + " of " +
                       check.damage->file + " on " + check.damage->disk.string() + " (" + test.problem + ")";
        return check;
    }
    SetCheck check;
    check.verdict = SET_WOULD_INSTALL;
    check.unpacked_size = test.report.output_bytes;
    return check;
}

}  // namespace mkdisks
