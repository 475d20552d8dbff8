// The set among the disks given, and the installer's own answer to whether
// it would install: its stages run over the disks' root files as DOS gave
// them, attributes and read errors too.
#include "tools/mkdisks/set_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/file_attributes.h"
#include "tests/support/files.h"
#include "tools/korpack/korval_dat.h"

namespace mkdisks {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text_data(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>("korval thrane "[i % 14] + i / 5000);
    return data;
}

using kt_test::bytes_of;

DiskCheck disk_of(const char* name, std::vector<RootFile> root) {
    DiskCheck disk;
    disk.disk = name;
    disk.verdict = DISK_NO_TABLE;
    disk.root = std::move(root);
    return disk;
}

// Disk 1 with its four files, disk 2 with KORVAL.2; the KORVAL.DAT split
// where the caller says.
std::vector<DiskCheck> set_of(const Bytes& dat, std::size_t split) {
    const auto at = dat.begin() + static_cast<std::ptrdiff_t>(split);
    return {disk_of("disk1", {{"INSTALL.EXE", 0, bytes_of("MZ"), {}},
                              {"README.TXT", 0, bytes_of("Read me."), {}},
                              {"KORVAL.0", 0, bytes_of("MZgame"), {}},
                              {"KORVAL.1", 0, Bytes(dat.begin(), at), {}}}),
            disk_of("disk2", {{"KORVAL.2", 0, Bytes(at, dat.end()), {}}})};
}

RootFile& file(DiskCheck& disk, std::string_view name) {
    for (RootFile& f : disk.root) {
        if (f.name == name) return f;
    }
    throw std::logic_error("no such file");
}

TEST(SetCheck, AWholeSetWouldInstallWhereverItsDataIsSplitAndInAnyOrder) {
    const Bytes data = text_data(200000);
    const Bytes dat = korpack::make_korval_dat(data);
    for (const std::size_t split : {std::size_t{0}, std::size_t{5}, dat.size() / 2, dat.size()}) {
        std::vector<DiskCheck> disks = set_of(dat, split);
        std::swap(disks[0], disks[1]);
        disks.insert(disks.begin() + 1, disk_of("stray", {{"NOTES.TXT", 0, bytes_of("x"), {}}}));
        const SetCheck check = check_set(disks);
        EXPECT_EQ(check.verdict, SET_WOULD_INSTALL) << split << ": " << check.reason;
        EXPECT_EQ(check.disk1, 2u);
        EXPECT_EQ(check.disk2, 0u);
        EXPECT_EQ(report_order(check, disks.size()), (std::vector<std::size_t>{2, 0, 1}));
        EXPECT_EQ(check.unpacked_size, data.size());
        HashRun h;
        h.add(data);
        ASSERT_TRUE(check.unpacked_hashes);
        EXPECT_EQ(check.unpacked_hashes->sha1, h.finish().sha1);
        EXPECT_FALSE(check.damage);
        EXPECT_TRUE(check.notes.empty());
    }
}

// The installer's rules decide, not a list of ours: it opens its sources
// for reading and writing, finds KORVAL.2 on the disk in the drive after
// the prompt, and stops unpacking at the end code.
TEST(SetCheck, TheInstallersOwnRulesDecide) {
    const Bytes dat = korpack::make_korval_dat(text_data(5000));
    const std::size_t split = dat.size() / 2;

    std::vector<DiskCheck> read_only = set_of(dat, split);
    file(read_only[0], "KORVAL.1").attributes = dos::ATTR_READ_ONLY;
    SetCheck check = check_set(read_only);
    EXPECT_EQ(check.verdict, SET_WOULD_NOT_INSTALL);
    EXPECT_NE(check.reason.find("the installer ends with exit code 2: \""), std::string::npos) << check.reason;
    EXPECT_NE(check.reason.find("KORVAL.1"), std::string::npos) << check.reason;

    std::vector<DiskCheck> one_disk = set_of(dat, split);
    one_disk[0].root.push_back(one_disk[1].root[0]);
    one_disk.pop_back();
    check = check_set(one_disk);
    EXPECT_EQ(check.verdict, SET_WOULD_INSTALL) << check.reason;
    EXPECT_EQ(check.disk1, 0u);
    EXPECT_FALSE(check.disk2);

    std::vector<DiskCheck> padded = set_of(dat, split);
    file(padded[1], "KORVAL.2").bytes.push_back(0x01);
    file(padded[1], "KORVAL.2").bytes.push_back(0x02);
    check = check_set(padded);
    EXPECT_EQ(check.verdict, SET_WOULD_INSTALL) << check.reason;
    ASSERT_EQ(check.notes.size(), 1u);
    EXPECT_EQ(check.notes[0], "the packed data ends at offset " + std::to_string(dat.size() - split - 1) +
                                  " of A:\\KORVAL.2 on disk2: the installer leaves the 2 bytes after its end code unread");

    std::vector<DiskCheck> unreadable = set_of(dat, split);
    RootFile& korval0 = file(unreadable[0], "KORVAL.0");
    korval0.bytes.resize(2);
    korval0.read_error = 30;
    check = check_set(unreadable);
    EXPECT_EQ(check.verdict, SET_WOULD_NOT_INSTALL);
    EXPECT_NE(check.reason.find("Read error"), std::string::npos) << check.reason;
    EXPECT_NE(check.reason.find("KORVAL.0"), std::string::npos) << check.reason;
}

TEST(SetCheck, WhatIsMissingMakesItIncomplete) {
    const Bytes dat = korpack::make_korval_dat(text_data(1000));
    std::vector<DiskCheck> no_readme = set_of(dat, 10);
    no_readme[0].root.erase(no_readme[0].root.begin() + 1, no_readme[0].root.begin() + 3);
    EXPECT_EQ(check_set(no_readme).verdict, SET_INCOMPLETE);
    EXPECT_EQ(check_set(no_readme).reason, "disk 1, disk1, lacks README.TXT and KORVAL.0");
    EXPECT_EQ(check_set({set_of(dat, 10)[1]}).reason,
              "no disk holds INSTALL.EXE, README.TXT, KORVAL.0 or KORVAL.1, the files of disk 1");
    EXPECT_EQ(check_set({set_of(dat, 10)[0]}).reason, "no disk but disk 1, disk1, holds KORVAL.2");
    EXPECT_EQ(check_set({}).reason, "no disk was given");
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
    const Case cases[] = {
        {"cut", dat_of({0x00, 0x00, 0x05, 0x61}), 14, "A:\\KORVAL.2", 2, "before its end code"},
        {"loop_in_korval1", looping, 22, "A:\\KORVAL.1", 21, "loops"},
        {"loop_in_korval2", looping, 13, "A:\\KORVAL.2", 8, "loops"},
    };
    for (const Case& c : cases) {
        const SetCheck check = check_set(set_of(c.dat, c.split));
        EXPECT_EQ(check.verdict, SET_WOULD_NOT_INSTALL) << c.name;
        ASSERT_TRUE(check.damage) << c.name;
        EXPECT_EQ(check.damage->file, c.file) << c.name;
        EXPECT_EQ(check.damage->disk, c.file[10] == '1' ? "disk1" : "disk2") << c.name;
        EXPECT_EQ(check.damage->offset, c.offset) << c.name;
        EXPECT_NE(check.reason.find(c.problem), std::string::npos) << c.name << ": " << check.reason;
        EXPECT_NE(check.reason.find("the installer ends with exit code 2"), std::string::npos) << check.reason;
    }
    // Too short to be located: the installer stops before it unpacks, and
    // says so; no offset is made up.
    const SetCheck short_header = check_set(set_of({0, 0}, 1));
    EXPECT_EQ(short_header.verdict, SET_WOULD_NOT_INSTALL);
    EXPECT_NE(short_header.reason.find("the installer ends with exit code 2"), std::string::npos)
        << short_header.reason;
}

}  // namespace
}  // namespace mkdisks
