// The demo set as the images preservationists hold: TeleDisk and CopyQM
// files that libdsk's dsktrans made from the raw images, and a TeleDisk
// file of advanced compression from the tests' own writer, install as the
// raw set does and stay untouched; mkdisks verify reads them; each is known
// by its content, whatever its name; a damaged one is one line and status
// 64, and a file that is no image says what was looked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/dos/fat/td0_writer.h"
#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

// Holds each demo disk in four forms made from the same raw bytes: raw, TeleDisk, CopyQM and
// advanced TeleDisk. A test may therefore mix forms in one disk list and still expect the same
// installed files. The constructor runs dsktrans, so a test has to check for that tool before it
// makes a FormatSet.
class FormatSet : public SetFolder {
  public:
    FormatSet() : SetFolder("kit_formats") {
        for (const char* disk : {"disk1", "disk2"}) {
            const fs::path raw = path() / (std::string(disk) + ".img");
            fs::copy_file(DemoDrives::demo() / (std::string(disk) + ".img"), raw);
            for (const char* type : {"tele", "copyqm"}) {
                // Wrapping "tele" in std::string compares the text; two bare char pointers would
                // compare addresses.
                const fs::path out =
                    path() / (std::string(disk) + (type == std::string("tele") ? ".td0" : ".cqm"));
                const kt_test::ProcessResult made =
                    outside_tool("dsktrans", {"-itype", "raw", "-otype", type, raw.string(), out.string()});
                // A constructor cannot use gtest's fatal ASSERT macros, so a failed conversion is
                // recorded here and the building goes on.
                EXPECT_EQ(made.status, 0) << made.err;
            }
            td0_test::Options options;
            options.advanced = true;
            // The explicit length keeps the closing NUL in the comment: 13 characters of text plus
            // one make 14. Without it the string would end before the NUL.
            options.comment = std::string("Korval Thrane\0", 14);
            write_file(path() / (std::string(disk) + "-advanced.td0"),
                       td0_test::to_td0(kt_test::read_bytes(raw), imd_test::FLOPPY_1440, options));
        }
    }
};

// missing_tools returns a text that is empty when the tools are there, and the tests print that
// same text as the reason to skip.
bool tools_missing() { return !kt_test::missing_tools({"dsktrans"}).empty(); }

TEST(KitImageFormats, TeleDiskAndCopyQmSetsInstallAsTheRawSetDoes) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    if (tools_missing()) GTEST_SKIP() << kt_test::missing_tools({"dsktrans"}) << ": libdsk-utils";
    const FormatSet set;
    const kt_test::ProcessResult raw = set.install("disk1.img,disk2.img");
    ASSERT_EQ(raw.status, 0) << raw.out << raw.err;
    // Taken before the loop, because the installs there write to the same C folder.
    const std::map<std::string, std::string> raw_files = tree_snapshot(set.path() / "C");
    // The last list mixes containers, so the second disk is opened in another format than the
    // first.
    for (const std::string disks : {"disk1.td0,disk2.td0", "disk1.cqm,disk2.cqm",
                                    "disk1-advanced.td0,disk2-advanced.td0", "disk1.cqm,disk2.td0"}) {
        SCOPED_TRACE(disks);
        // The text after the comma: "disk1.cqm,disk2.td0" gives "disk2.td0", the image that the
        // disk change should announce.
        const std::string second = disks.substr(disks.find(',') + 1);
        const std::string before = read_file(set.path() / second);
        const kt_test::ProcessResult r = set.install(disks);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // The dialogue can match the raw run's although the image names differ, because the notice
        // naming the new image goes to standard error.
        EXPECT_TRUE(r.out == raw.out) << r.out;
        EXPECT_TRUE(tree_snapshot(set.path() / "C") == raw_files);
        EXPECT_NE(r.err.find("Drive A: now holds " + second), std::string::npos) << r.err;
        EXPECT_TRUE(read_file(set.path() / second) == before);
    }
}

TEST(KitImageFormats, VerifyReadsThemKnownByTheirContentWhateverTheirNames) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    if (tools_missing()) GTEST_SKIP() << kt_test::missing_tools({"dsktrans"}) << ": libdsk-utils";
    const FormatSet set;
    // Both names mislead: a TeleDisk file is called .img and a CopyQM file .dsk, so choosing a
    // reader by extension would fail here.
    fs::copy_file(set.path() / "disk1-advanced.td0", set.path() / "first.img");
    fs::copy_file(set.path() / "disk2.cqm", set.path() / "second.dsk");
    const kt_test::ProcessResult r =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "first.img", "second.dsk"}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    JsonFields j = parse_json(r.out);
    EXPECT_EQ(j["disks.0.verdict"], "OK");
    EXPECT_EQ(j["set.verdict"], "WOULD INSTALL");
    EXPECT_EQ(j["set.unpacked_size"], std::to_string(fs::file_size(DemoDrives::demo() / "KORVAL.LFF")));

    // The volume's hash is the disk's, whatever container holds it: given
    // the other way round, as raw images, the set hashes the same.
    const kt_test::ProcessResult raw = set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "disk2.img", "disk1.img"}, "");
    EXPECT_EQ(raw.status, 0) << raw.out << raw.err;
    JsonFields k = parse_json(raw.out);
    // disk2.img was given first and disk1.img second, yet disks.0 is disk 1, given as number 2.
    // The report follows the set's order, so index 0 and index 1 mean the same disk in j and in k.
    EXPECT_EQ(k["disks.0.given"], "2");
    for (const char* disk : {"disks.0.", "disks.1."}) {
        for (const char* field : {"volume.sha1", "volume.crc32"}) {
            EXPECT_EQ(j[disk + std::string(field)], k[disk + std::string(field)]) << disk << field;
        }
        // The image hash covers the container's own bytes, which differ between a raw and a packed
        // file of the same disk.
        EXPECT_NE(j[disk + std::string("image.sha1")], k[disk + std::string("image.sha1")]) << disk;
    }
}

TEST(KitImageFormats, ADamagedImageIsOneLineAndStatus64AndNoImageSaysWhatWasLookedFor) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks);
    if (tools_missing()) GTEST_SKIP() << kt_test::missing_tools({"dsktrans"}) << ": libdsk-utils";
    const FormatSet set;
    std::string td0 = read_file(set.path() / "disk1.td0");
    // XOR with 0x55 flips four bits, so the middle byte changes whatever value it had.
    td0[td0.size() / 2] = static_cast<char>(td0[td0.size() / 2] ^ 0x55);
    write_file(set.path() / "bad.td0", td0);
    const std::string cqm = read_file(set.path() / "disk1.cqm");
    write_file(set.path() / "cut.cqm", cqm.substr(0, cqm.size() / 2));
    // The text begins with "Th", which shares its first letter with the TeleDisk mark "TD" but not
    // the second.
    write_file(set.path() / "notes.txt", "These are notes, not a floppy.\n" + std::string(2000, ' '));
    struct Case {
        const char* file;
        const char* reason;
    };
    // The two "damaged" reasons stop after the colon, leaving the detail that follows them free to
    // change.
    for (const Case c :
         {Case{"bad.td0", "damaged TeleDisk image: "}, Case{"cut.cqm", "damaged CopyQM image: "},
          Case{"notes.txt",
               "no header of an ImageDisk (\"IMD \"), TeleDisk (\"TD\", \"td\") or "
               "CopyQM (\"CQ\") image"}}) {
        SCOPED_TRACE(c.file);
        // The bad file stands in for disk 1 beside a good raw disk 2, so the complaint can come
        // only from the file under test.
        const kt_test::ProcessResult r = set.install(std::string(c.file) + ",disk2.img");
        EXPECT_EQ(r.status, 64);
        // Empty standard output shows that the installer gave up before its dialogue began.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;

        const kt_test::ProcessResult v =
            set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", c.file, "disk2.img"}, "");
        // Unlike the installer, verify ends with 1 for a bad image and still writes its JSON
        // report, with the same reason in it.
        EXPECT_EQ(v.status, 1);
        JsonFields j = parse_json(v.out);
        EXPECT_EQ(j["disks.0.verdict"], "FAIL");
        EXPECT_NE(j["disks.0.reason"].find(c.reason), std::string::npos) << j["disks.0.reason"];
    }
}

}  // namespace
}  // namespace kit_test
