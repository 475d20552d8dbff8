// DATs: what mkdisks writes reads back to the same entries, a set held
// against one names each entry missing, changed or extra, and a DAT that
// is not one is one line and status 2.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tools/exit_status.h"
#include "tools/mkdisks/dat_check.h"
#include "tools/mkdisks/dat_file.h"
#include "tools/mkdisks/dat_reader.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

namespace fs = std::filesystem;

FileHashes hashes_of(std::string_view text) {
    HashRun h;
    h.add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return h.finish();
}

FileCheck file_of(const std::string& path, std::string_view bytes) {
    return {path, bytes.size(), std::nullopt, 0, hashes_of(bytes), NOT_IN_TABLE};
}

// An image disk whose volume is `sectors`, in a file that is `file`.
DiskCheck image_disk(const char* name, std::vector<FileCheck> files, std::string_view sectors,
                     std::string_view file) {
    DiskCheck disk;
    disk.disk = name;
    disk.verdict = DISK_NO_TABLE;
    disk.files = std::move(files);
    disk.image_size = file.size();
    disk.image_hashes = hashes_of(file);
    disk.volume.read = true;
    disk.volume.size = sectors.size();
    disk.volume.hashes = hashes_of(sectors);
    return disk;
}

std::vector<DiskCheck> the_set() {
    return {image_disk("disk1.imd", {file_of("A:\\KORVAL.0", "game"), file_of("A:\\SUB\\\x82T\xE1.TXT", "x")},
                       "sectors one", "IMD sectors one"),
            image_disk("d2.img", {file_of("A:\\KORVAL.2", "part two")}, "sectors two", "sectors two")};
}

// Entry name to verdict.
std::map<std::string, std::string> verdicts(const DatCheck& check) {
    std::map<std::string, std::string> v;
    for (const DatEntryCheck& e : check.entries) v[e.name] = std::string(e.verdict);
    return v;
}

class DatTest : public ::testing::Test {
  protected:
    // The DAT of the set, written and read back.
    Dat written(const std::vector<DiskCheck>& disks, std::vector<std::size_t> order = {0, 1}) {
        kt_test::write_file(path(), dat_text(disks, order, "1.2.3"));
        return read_dat(path());
    }
    fs::path path() const { return scratch_.path() / "set.dat"; }

    kt_test::ScratchFolder scratch_{"dat"};
};

TEST_F(DatTest, WhatIsWrittenReadsBackAndMatchesItsSet) {
    const std::vector<DiskCheck> set = the_set();
    const Dat dat = written(set);
    std::vector<std::string> names;
    for (const DatRom& rom : dat.roms) names.push_back(rom.name);
    // A raw image that is its volume is listed once, as the volume.
    EXPECT_EQ(names, (std::vector<std::string>{"disk1\\KORVAL.0", "disk1\\SUB\\\xC3\xA9T\xC3\x9F.TXT", "disk1.img",
                                               "disk1.imd", "disk2\\KORVAL.2", "disk2.img"}));
    EXPECT_EQ(dat.name, "Korval Thrane");
    EXPECT_EQ(dat.roms[0].size, 4u);
    EXPECT_EQ(dat.roms[0].crc32, hashes_of("game").crc32_text());
    EXPECT_EQ(dat.roms[0].sha1, hashes_of("game").sha1_text());
    const DatCheck check = check_against_dat(dat, path(), set, {0, 1});
    EXPECT_TRUE(check.matches());
    for (const auto& [name, verdict] : verdicts(check)) EXPECT_EQ(verdict, "OK") << name;
    // Given the other way round, the disks are still found by what they hold.
    const std::vector<DiskCheck> swapped{set[1], set[0]};
    EXPECT_TRUE(check_against_dat(dat, path(), swapped, {1, 0}).matches());
}

TEST_F(DatTest, EachEntryMissingChangedOrExtraIsNamed) {
    const Dat dat = written(the_set());
    std::vector<DiskCheck> disks = the_set();
    disks[0].files[0] = file_of("A:\\KORVAL.0", "gamf");
    disks[0].files.pop_back();
    disks[1].files.push_back(file_of("A:\\EXTRA.TXT", "stray"));
    // The same disk 1 dumped again, raw: its volume, not its file, is the DAT's.
    disks[0].image_size = 11;
    disks[0].image_hashes = hashes_of("sectors one");
    const DatCheck check = check_against_dat(dat, path(), disks, {0, 1});
    EXPECT_FALSE(check.matches());
    EXPECT_EQ(verdicts(check), (std::map<std::string, std::string>{{"disk1\\KORVAL.0", "CHANGED"},
                                                                   {"disk1\\SUB\\\xC3\xA9T\xC3\x9F.TXT", "MISSING"},
                                                                   {"disk1.img", "OK"},
                                                                   {"disk1.imd", "OTHER DUMP"},
                                                                   {"disk2\\KORVAL.2", "OK"},
                                                                   {"disk2.img", "OK"},
                                                                   {"disk2\\EXTRA.TXT", "EXTRA"}}));
    const DatEntryCheck& changed = check.entries[0];
    ASSERT_TRUE(changed.found);
    EXPECT_EQ(changed.expected.sha1, hashes_of("game").sha1_text());
    EXPECT_EQ(changed.found->hashes->sha1_text(), hashes_of("gamf").sha1_text());
    EXPECT_EQ(changed.found->disk, "disk1.imd");

    // A disk given as a folder has no volume to hold against the DAT.
    std::vector<DiskCheck> folders = the_set();
    for (DiskCheck& d : folders) {
        d.image_size.reset();
        d.image_hashes.reset();
        d.volume = {};
    }
    const DatCheck by_files = check_against_dat(dat, path(), folders, {0, 1});
    EXPECT_EQ(verdicts(by_files)["disk1.img"], "NO VOLUME");
    EXPECT_EQ(verdicts(by_files)["disk1.imd"], "MISSING");
    EXPECT_FALSE(by_files.matches());
}

TEST_F(DatTest, ADatThatIsNotOneIsOneLineAndStatus2) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"cut", "<datafile><game name=\"x\"><rom name=\"a\" size=\"1\"/>", "is not well-formed XML: line 1, column 50: the element game never ends"},
        {"other_root", "<mame><game name=\"x\"/></mame>", "its root element is <mame>, not <datafile>"},
        {"no_rom", "<datafile><game name=\"x\"/></datafile>", "lists no <rom>"},
        {"nameless_rom", "<datafile><game name=\"x\"><rom size=\"1\"/></game></datafile>", "a <rom> has no name"},
        {"bad_crc", "<datafile><game name=\"x\"><rom name=\"a\" crc=\"xyz\"/></game></datafile>", "not 8 hexadecimal"},
        {"bad_size", "<datafile><game name=\"x\"><rom name=\"a\" size=\"-1\"/></game></datafile>", "no number of bytes"},
    };
    for (const Case& c : cases) {
        kt_test::write_file(path(), c.text);
        try {
            read_dat(path());
            ADD_FAILURE() << c.name << ": read";
        } catch (const Error& error) {
            const std::string what = error.what();
            EXPECT_EQ(error.status(), tools::EXIT_USAGE) << c.name;
            EXPECT_EQ(what.find('\n'), std::string::npos) << c.name << ": " << what;
            EXPECT_TRUE(what.starts_with(path().string() + " ")) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << c.name << ": " << what;
        }
    }
    EXPECT_THROW(read_dat(scratch_.path() / "none.dat"), Error);
}

}  // namespace
}  // namespace mkdisks
