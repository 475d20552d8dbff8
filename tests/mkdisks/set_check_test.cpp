#include "tools/mkdisks/set_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/korpack/korval_dat.h"

namespace mkdisks {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text_data(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>("korval thrane "[i % 14] + i / 5000);
    return data;
}

FileCheck readable(const std::string& path) {
    FileCheck f;
    f.path = path;
    f.size = 1;
    f.hashes = FileHashes{};
    f.verdict = "OK";
    return f;
}

// Disk 1 with its four files, disk 2 with KORVAL.2; the KORVAL.DAT split
// where the caller says.
std::vector<DiskCheck> set_of(const Bytes& dat, std::size_t split) {
    DiskCheck disk1;
    disk1.disk = "disk1";
    disk1.verdict = DISK_OK;
    for (const char* name : {"A:\\INSTALL.EXE", "A:\\README.TXT", "A:\\KORVAL.0", "A:\\KORVAL.1"})
        disk1.files.push_back(readable(name));
    disk1.kept["A:\\KORVAL.1"] = Bytes(dat.begin(), dat.begin() + static_cast<std::ptrdiff_t>(split));
    DiskCheck disk2;
    disk2.disk = "disk2";
    disk2.verdict = DISK_NO_TABLE;
    disk2.files.push_back(readable("A:\\KORVAL.2"));
    disk2.kept["A:\\KORVAL.2"] = Bytes(dat.begin() + static_cast<std::ptrdiff_t>(split), dat.end());
    return {disk1, disk2};
}

TEST(SetCheck, AWholeSetWouldInstallWhereverItsDataIsSplit) {
    const Bytes data = text_data(200000);
    const Bytes dat = korpack::make_korval_dat(data);
    for (const std::size_t split : {std::size_t{0}, std::size_t{5}, dat.size() / 2, dat.size()}) {
        const SetCheck check = check_set(set_of(dat, split));
        EXPECT_EQ(check.verdict, SET_WOULD_INSTALL) << split << ": " << check.reason;
        EXPECT_EQ(check.unpacked_size, data.size());
        EXPECT_FALSE(check.damage);
    }
}

TEST(SetCheck, WhatIsMissingMakesItIncomplete) {
    const Bytes dat = korpack::make_korval_dat(text_data(1000));
    std::vector<DiskCheck> no_readme = set_of(dat, 10);
    no_readme[0].files.erase(no_readme[0].files.begin() + 1);
    no_readme[0].files[1].verdict = "FAIL (Cant Open)";  // listed by the table, gone from the disk
    EXPECT_EQ(check_set(no_readme).verdict, SET_INCOMPLETE);
    EXPECT_EQ(check_set(no_readme).reason, "the first disk, disk1, lacks README.TXT and KORVAL.0");

    // KORVAL.2 on disk 1 is not a second disk.
    std::vector<DiskCheck> one_disk = set_of(dat, 10);
    one_disk[0].files.push_back(one_disk[1].files[0]);
    one_disk.pop_back();
    EXPECT_EQ(check_set(one_disk).reason, "no disk after the first holds KORVAL.2");
}

TEST(SetCheck, AnUnreadableFileOfTheSetWouldNotInstall) {
    std::vector<DiskCheck> disks = set_of(korpack::make_korval_dat(text_data(1000)), 10);
    disks[0].files[2].hashes.reset();
    disks[0].files[2].verdict = "FAIL (Cant Read)";
    const SetCheck check = check_set(disks);
    EXPECT_EQ(check.verdict, SET_WOULD_NOT_INSTALL);
    EXPECT_EQ(check.reason, "A:\\KORVAL.0 of disk1 cannot be read");
}

// The offset where the stream breaks is named in the file it falls in.
TEST(SetCheck, DamageIsPlacedInKorval1OrKorval2) {
    const Bytes header = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    auto dat_of = [&](Bytes stream) {
        Bytes dat = header;
        dat.insert(dat.end(), stream.begin(), stream.end());
        return dat;
    };
    struct Case {
        const char* name;
        Bytes dat;
        std::size_t split;
        const char* file;
        std::uint64_t offset;
        const char* problem;
    };
    const Bytes looping = dat_of({0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x02, 0x90, 0x05, 0x06});
    const Bytes early_end = dat_of({0x00, 0x00, 0x01, 0x61, 0x00, 0x41, 0x42, 0x43});
    const Case cases[] = {
        {"short_header", {0, 0}, 1, "A:\\KORVAL.2", 1, "too short"},
        {"cut", dat_of({0x00, 0x00, 0x05, 0x61}), 14, "A:\\KORVAL.2", 2, "before its end code"},
        {"loop_in_korval1", looping, 22, "A:\\KORVAL.1", 21, "loops"},
        {"loop_in_korval2", looping, 13, "A:\\KORVAL.2", 8, "loops"},
        {"end_code_in_korval1", early_end, 17, "A:\\KORVAL.1", 16, "leaves the 3 bytes after it unread"},
    };
    for (const Case& c : cases) {
        const SetCheck check = check_set(set_of(c.dat, c.split));
        EXPECT_EQ(check.verdict, SET_WOULD_NOT_INSTALL) << c.name;
        ASSERT_TRUE(check.damage) << c.name;
        EXPECT_EQ(check.damage->file, c.file) << c.name;
        EXPECT_EQ(check.damage->disk, c.file[3] == 'K' && c.file[10] == '1' ? "disk1" : "disk2") << c.name;
        EXPECT_EQ(check.damage->offset, c.offset) << c.name;
        EXPECT_NE(check.reason.find(c.problem), std::string::npos) << c.name << ": " << check.reason;
    }
}

}  // namespace
}  // namespace mkdisks
