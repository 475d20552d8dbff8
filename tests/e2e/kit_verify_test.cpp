// mkdisks verify as a preservationist runs it: every disk checked whatever
// the ones before it gave, one valid JSON document whatever happens (each
// output read by a real parser), disks without a table, the set as a
// whole and the statuses the man page gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

// Builds one two-disk set with mkdisks and runs mkdisks verify over copies of it, checking exit
// status, text and JSON. The set is made on first use and shared by the whole process; a Workbench
// copies it into its own folder, so a test may damage files freely. Disk arguments are relative to
// that folder. JSON output becomes flat dotted keys such as disks.0.files.1.path, which the tests
// look up directly. A test must call KT_SKIP_UNLESS_BUILT before it makes a Workbench, because the
// first Workbench already runs mkdisks.
constexpr std::size_t DATA_SIZE = 1700000;

// A set made once, as folders and images, whose KORVAL.2 is large.
const fs::path& spanning_set() {
    static const kt_test::ScratchFolder dir("kit_verify_set");
    // The lambda initialises a static, so mkdisks runs once per process and its EXPECT_EQ reports
    // into whichever test came first.
    static const bool made = [] {
        // Noise hardly packs, so 1,700,000 bytes cannot fit on a 1,474,560-byte floppy and
        // KORVAL.2 must carry the rest. The "cut" case needs KORVAL.2 longer than 400,000 bytes,
        // and one test spells the size out as "1,700,000", so a change here reaches both.
        write_file(dir.path() / "data.bin", noise(DATA_SIZE));
        kt_test::ProcessRun run;
        run.program = KT_MKDISKS_PROGRAM;
        run.args = {"--images", (DemoDrives::demo() / "KORVAL.EXE").string(),
                    (DemoDrives::demo() / "README.TXT").string(), (dir.path() / "data.bin").string(),
                    (dir.path() / "set").string()};
        const kt_test::ProcessResult r = kt_test::run_process(run);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r.status == 0;
    }();
    // Checked on each call, not just the first, so a set that failed to build fails every test
    // that asks for it.
    EXPECT_TRUE(made);
    static const fs::path set = dir.path() / "set";
    return set;
}

// A scratch copy of the set beside other disks a test makes.
class Workbench {
  public:
    Workbench() : root_("kit_verify") {
        // A recursive copy brings both the disk folders and the .img files, and keeps changes made
        // by one test away from the next.
        fs::copy(spanning_set(), path() / "set", fs::copy_options::recursive);
    }
    fs::path path() const { return root_.path(); }

    kt_test::ProcessResult verify(const std::vector<std::string>& args) const {
        kt_test::ProcessRun run;
        run.program = KT_MKDISKS_PROGRAM;
        run.args = {"verify"};
        run.args.insert(run.args.end(), args.begin(), args.end());
        // Running inside the scratch folder lets tests pass short relative names, which the
        // reports repeat as given, for instance "set/disk1" in disks.0.disk.
        run.working_dir = path();
        return kt_test::run_process(run);
    }
    // The run with --json, parsed; its status in status.
    JsonFields verify_json(std::vector<std::string> args, int& status) const {
        // The list is taken by value so the option can go in front; verify then puts its
        // subcommand before that, giving "verify --json set/disk1".
        args.insert(args.begin(), "--json");
        const kt_test::ProcessResult r = verify(args);
        status = r.status;
        // Standard error must stay empty even when disks fail: the failures belong in the
        // document, and only usage errors, which never come through here, print there.
        EXPECT_EQ(r.err, "");
        return parse_json(r.out);
    }

  private:
    kt_test::ScratchFolder root_;
};

// "disks.D" of the disk given in the given-th place (from 1): the document
// lists the disks in the set's order.
std::string disk_record(JsonFields& j, std::size_t given) {
    for (int d = 0; j.count("disks." + std::to_string(d) + ".given") != 0; ++d) {
        if (j["disks." + std::to_string(d) + ".given"] == std::to_string(given)) return "disks." + std::to_string(d);
    }
    ADD_FAILURE() << "no disk given in place " << given;
    return "none";
}

// "disks.D.files.F" of the file at path on disk d, whatever its place in
// the disk's listing.
std::string file_record(JsonFields& j, int d, const std::string& path) {
    const std::string disk = "disks." + std::to_string(d) + ".files.";
    // Records are numbered from 0 without gaps, so the first index with no path key ends the
    // search. A path that isn't found records a failure and lets the test go on.
    for (int f = 0; j.count(disk + std::to_string(f) + ".path") != 0; ++f) {
        if (j[disk + std::to_string(f) + ".path"] == path) return disk + std::to_string(f);
    }
    ADD_FAILURE() << path << " is not on disk " << d;
    return "none";
}

TEST(KitVerify, TheManPageExamplesGiveValidJsonAndStatus0OnACorrectSet) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const Workbench bench;
    const kt_test::ProcessResult text = bench.verify({"set/disk1", "set/disk2.img"});
    EXPECT_EQ(text.status, 0) << text.out << text.err;
    // Only disk 1 has a table, with four records. Disk 2 adds no "Checking file" line, so its file
    // is looked for in the "Not covered" line instead.
    EXPECT_EQ(verdicts(text.out).size(), 4u) << text.out;
    for (const auto& [path, verdict] : verdicts(text.out)) EXPECT_EQ(verdict, "OK") << path;
    EXPECT_NE(text.out.find("Not covered by a table: A:\\KORVAL.2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("The set is complete and would install: its packed data unpacks to 1,700,000 bytes.\n"),
              std::string::npos)
        << text.out;

    int status = -1;
    JsonFields j = bench.verify_json({"set/disk1", "set/disk2.img"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(j["disks.#"], "2");
    EXPECT_EQ(j["disks.0.disk"], "set/disk1");
    EXPECT_EQ(j["disks.0.verdict"], "OK");
    EXPECT_EQ(j["disks.0.reason"], "null");
    EXPECT_EQ(j["disks.0.label"], "kordisk1");
    EXPECT_EQ(j["disks.0.image"], "null");
    EXPECT_EQ(j["disks.0.files.0.path"], "A:\\KORVAL.0");
    EXPECT_EQ(j["disks.0.files.0.verdict"], "OK");
    // For a file that passes, the sum from the table and the sum worked out from its bytes are the
    // same; a file outside the table has null as expected.
    EXPECT_EQ(j["disks.0.files.0.expected"], j["disks.0.files.0.sum"]);
    EXPECT_EQ(j[file_record(j, 0, "A:\\DISKCHEK.EXE") + ".verdict"], "CHECKER");
    // Disk 2 carries no checker, as the original set does not: its file is
    // reported, not failed.
    EXPECT_EQ(j["disks.1.verdict"], "NO TABLE");
    EXPECT_NE(j["disks.1.reason"].find("no DISKCHEK.EXE"), std::string::npos);
    EXPECT_EQ(j["disks.1.files.#"], "1");
    EXPECT_EQ(j["disks.1.files.0.path"], "A:\\KORVAL.2");
    EXPECT_EQ(j["disks.1.files.0.verdict"], "NO TABLE");
    EXPECT_EQ(j["disks.1.files.0.expected"], "null");
    // The disk was given as an image, but the size is compared with the copy in the folder form,
    // so this also shows that both forms hold the same file.
    EXPECT_EQ(j["disks.1.files.0.size"], std::to_string(fs::file_size(bench.path() / "set/disk2/KORVAL.2")));
    EXPECT_EQ(j["set.verdict"], "WOULD INSTALL");
    EXPECT_EQ(j["set.reason"], "null");
    // JSON gives plain digits, 1700000, where the text above groups them as 1,700,000.
    EXPECT_EQ(j["set.unpacked_size"], std::to_string(DATA_SIZE));
    EXPECT_EQ(j["set.damage"], "null");
}

TEST(KitVerify, FilesAndImagesCarryTheHashesOtherToolsGive) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const Workbench bench;
    int status = -1;
    // The forms are swapped from the test before: disk 1 is now the image and disk 2 the folder,
    // so only disks.0 has image hashes.
    JsonFields j = bench.verify_json({"set/disk1.img", "set/disk2"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(j["disks.0.image.size"], "1474560");
    EXPECT_EQ(j["disks.0.image.crc32"] + " " + j["disks.0.image.sha1"],
              python_hashes(bench.path() / "set/disk1.img"));
    EXPECT_EQ(j["disks.1.image"], "null");
    // The indexes rely on the listing order of disk 1: KORVAL.0, KORVAL.1, INSTALL.EXE. Files read
    // from inside the image are hashed against their twins in the folder.
    const std::pair<const char*, const char*> files[] = {{"disks.0.files.1", "set/disk1/KORVAL.1"},
                                                         {"disks.0.files.2", "set/disk1/INSTALL.EXE"},
                                                         {"disks.1.files.0", "set/disk2/KORVAL.2"}};
    for (const auto& [record, file] : files) {
        EXPECT_EQ(j[std::string(record) + ".crc32"] + " " + j[std::string(record) + ".sha1"],
                  python_hashes(bench.path() / file))
            << file;
    }

    // The text stays the checker's lines unless --hashes asks.
    const kt_test::ProcessResult plain = bench.verify({"set/disk1.img"});
    EXPECT_EQ(plain.out.find("crc32"), std::string::npos) << plain.out;
    const kt_test::ProcessResult hashed = bench.verify({"--hashes", "set/disk1.img"});
    // python_hashes gives the CRC-32 and SHA-1 with one space between. Eight hex digits fill
    // positions 0 to 7, the space is at 8, and the SHA-1 starts at 9.
    const std::string h = python_hashes(bench.path() / "set/disk1/KORVAL.0");
    EXPECT_NE(hashed.out.find("A:\\KORVAL.0  size " + std::to_string(fs::file_size(bench.path() / "set/disk1/KORVAL.0")) +
                              "  sum " + j["disks.0.files.0.sum"] + "  crc32 " + h.substr(0, 8) + "  sha1 " +
                              h.substr(9) + "\n"),
              std::string::npos)
        << hashed.out;
    EXPECT_NE(hashed.out.find("image set/disk1.img  size 1474560  crc32 " + j["disks.0.image.crc32"]),
              std::string::npos)
        << hashed.out;
}

// Where the table lies in a DOS checker: behind the load image.
std::size_t dos_table_offset(const std::string& exe) {
    // Reads a little-endian 16-bit word. The casts to uint8_t matter where char is signed: a byte
    // such as 0xF0 would otherwise be negative and spoil the result.
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(exe[at]) |
                                        static_cast<std::uint8_t>(exe[at + 1]) << 8);
    };
    // The MZ header holds the bytes used in the last 512-byte page at offset 2 and the page count
    // at offset 4. With 3 pages and 100 bytes in the last, the image ends at 2 * 512 + 100 = 1124.
    // A zero means the last page is full, so 3 pages end at 1536.
    const std::size_t last = word(2), pages = word(4);
    return last == 0 ? pages * 512 : (pages - 1) * 512 + last;
}

// Every DISK is checked, in order, whatever the earlier ones gave; each
// disk-level failure is a record with a reason, in one valid document.
TEST(KitVerify, EveryDiskIsCheckedAndEachFailureIsARecordWithAReason) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const Workbench bench;
    const fs::path p = bench.path();
    write_file(p / "notes.txt", "not a disk");
    fs::create_symlink("loop", p / "loop");
    // A disk whose checker's table is empty, and one whose table ends early.
    for (const char* name : {"empty", "short"}) fs::copy(p / "set/disk1", p / name, fs::copy_options::recursive);
    std::string checker = read_file(p / "set/disk1/DISKCHEK.EXE");
    const std::size_t table = dos_table_offset(checker);
    std::string empty = checker;
    empty[table] = empty[table + 1] = 0;
    write_file(p / "empty/DISKCHEK.EXE", empty);
    write_file(p / "short/DISKCHEK.EXE", checker.substr(0, table + 34 + 130 + 10));

    struct Case {
        const char* disk;
        const char* verdict;
        const char* reason;  // a part of it
    };
    const Case cases[] = {
        {"missing", "FAIL", "it does not exist"},
        {"notes.txt", "FAIL", "is not a folder or a FAT disk image"},
        {"empty", "FAIL", "table of its DISKCHEK.EXE is empty"},
        {"short", "FAIL", "ends early: it holds 1 of its 4 records"},
        {"set/disk2.img", "NO TABLE", "no DISKCHEK.EXE"},
        // Not missing: the reason the name cannot be followed.
        {"notes.txt/disk", "FAIL", "it cannot be reached (Not a directory)"},
        {"loop", "FAIL", "it cannot be reached (Too many levels of symbolic links)"},
    };
    std::vector<std::string> args;
    for (const Case& c : cases) args.push_back(c.disk);
    args.push_back("set/disk1.img");
    int status = -1;
    JsonFields j = bench.verify_json(args, status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(j["disks.#"], std::to_string(std::size(cases) + 1));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string record = disk_record(j, i + 1);
        EXPECT_EQ(j[record + ".disk"], cases[i].disk);
        EXPECT_EQ(j[record + ".verdict"], cases[i].verdict) << cases[i].disk;
        EXPECT_NE(j[record + ".reason"].find(cases[i].reason), std::string::npos)
            << cases[i].disk << ": " << j[record + ".reason"];
    }
    // The table that ends early still has its first file checked.
    const std::string cut = disk_record(j, 4);
    EXPECT_EQ(j[cut + ".files.0.path"], "A:\\KORVAL.0");
    EXPECT_EQ(j[cut + ".files.0.verdict"], "OK");
    // The good disk after them all is checked in full, and is the set's
    // disk 1, first in the document: the copies whose tables fail hold the
    // same files, but a disk that passes its checks comes first.
    const std::string good = disk_record(j, std::size(cases) + 1);
    EXPECT_EQ(good, "disks.0");
    EXPECT_EQ(j[good + ".verdict"], "OK");
    EXPECT_EQ(j[good + ".set_disk"], "1");
    EXPECT_EQ(j[good + ".files.#"], "5");
    EXPECT_EQ(j["disks.1.disk"], "set/disk2.img");
    EXPECT_EQ(j["disks.1.set_disk"], "2");
    EXPECT_EQ(j["disks.2.set_disk"], "null");
    EXPECT_EQ(j["set.verdict"], "WOULD INSTALL");

    // The text says the same in words, beside the checker's own lines.
    const kt_test::ProcessResult text = bench.verify(args);
    EXPECT_EQ(text.status, 1);
    for (const char* line : {"== set/disk1.img (disk 1 of the set)\n", "== set/disk2.img (disk 2 of the set)\n",
                             "== missing\nFAIL: it does not exist.\n", "Nothing to do...\nNot in the table: A:\\",
                             "FAIL: the table of its DISKCHEK.EXE is empty: it lists no file.\n",
                             "Checksum information incomplete, the table ends early...\n",
                             "FAIL: the table of its DISKCHEK.EXE ends early: it holds 1 of its 4 records.\n",
                             "The set is complete and would install"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n---\n" << text.out;
    }
}

TEST(KitVerify, EachStatusAsTheManPageGivesIt) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const Workbench bench;
    const fs::path p = bench.path();
    fs::copy(p / "set/disk1", p / "changed", fs::copy_options::recursive);
    std::string korval0 = read_file(p / "changed/KORVAL.0");
    korval0[100] = static_cast<char>(korval0[100] ^ 1);
    write_file(p / "changed/KORVAL.0", korval0);
    write_file(p / "changed/EXTRA.TXT", "stray");

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* set_verdict;  // nullptr: a usage error, no document
    };
    const Case cases[] = {
        {{"set/disk1", "set/disk2"}, 0, "WOULD INSTALL"},
        {{"set/disk1.img", "set/disk2.img"}, 0, "WOULD INSTALL"},
        // A stray file is shown but fails nothing.
        {{"changed", "set/disk2"}, 1, "WOULD INSTALL"},
        {{"set/disk1"}, 1, "INCOMPLETE"},
        // Found by what they hold, in any order.
        {{"set/disk2", "set/disk1"}, 0, "WOULD INSTALL"},
        {{"set/disk1", "set/disk2", "missing"}, 1, "WOULD INSTALL"},
        {{}, 2, nullptr},
        {{"--bogus", "set/disk1"}, 2, nullptr},
        {{"--dat"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const kt_test::ProcessResult text = bench.verify(c.args);
        EXPECT_EQ(text.status, c.status) << c.args.size() << text.out << text.err;
        if (c.set_verdict == nullptr) {
            EXPECT_NE(text.err.find("usage"), std::string::npos);
            // Asked for JSON, it still answers with one document.
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), "--json");
            const kt_test::ProcessResult json = bench.verify(args);
            EXPECT_EQ(json.status, 2);
            JsonFields j = parse_json(json.out);
            EXPECT_NE(j["error"], "null");
            EXPECT_NE(json.err.find("mkdisks: " + j["error"] + "\n"), std::string::npos) << json.err;
            EXPECT_EQ(j["disks.#"], "0");
            EXPECT_EQ(j["set"], "null");
            continue;
        }
        int status = -1;
        JsonFields j = bench.verify_json(c.args, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(j["set.verdict"], c.set_verdict);
    }
    int status = -1;
    JsonFields j = bench.verify_json({"changed", "set/disk2"}, status);
    EXPECT_EQ(j["disks.0.verdict"], "FAIL");
    EXPECT_NE(j["disks.0.reason"].find("A:\\KORVAL.0 FAIL (Checksums dont match)"), std::string::npos)
        << j["disks.0.reason"];
    EXPECT_EQ(j["disks.0.files.0.verdict"], "FAIL (Checksums dont match)");
    const std::string extra = file_record(j, 0, "A:\\EXTRA.TXT");
    EXPECT_EQ(j[extra + ".verdict"], "NOT IN TABLE");
    EXPECT_EQ(j[extra + ".size"], "5");
    EXPECT_EQ(j[extra + ".expected"], "null");
}

// A DOS name with code page 437 bytes (a host folder's "été.txt" is a name
// with byte 82h for each é) reads the same in a reason as in its path: as
// the PC shows it.
TEST(KitVerify, ANameInCodePage437ReadsTheSameInTheReasonAsInThePath) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks, kt_test::built::diskcheck);
    const Workbench bench;
    const fs::path disk = bench.path() / "accented";
    fs::create_directories(disk);
    fs::copy_file(KT_DISKCHECK_PROGRAM, disk / "DISKCHEK.EXE");
    const std::string name = "\xC3\xA9t\xC3\xA9.txt";
    write_file(disk / name, "abc");
    ASSERT_EQ(run_in(disk, (disk / "DISKCHEK.EXE").string(), {"build", "kordisk1"}, "A=.").status, 0);
    write_file(disk / name, "abd");
    int status = -1;
    JsonFields j = bench.verify_json({"accented"}, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(j["disks.0.files.0.path"], "A:\\\xC3\xA9T\xC3\xA9.TXT");
    EXPECT_EQ(j["disks.0.reason"], "1 file fails: A:\\\xC3\xA9T\xC3\xA9.TXT FAIL (Checksums dont match)");
    const kt_test::ProcessResult text = bench.verify({"accented"});
    EXPECT_NE(text.out.find("FAIL: 1 file fails: A:\\\xC3\xA9T\xC3\xA9.TXT FAIL"), std::string::npos) << text.out;
}

// No table covers KORVAL.2, yet a set whose KORVAL.2 is damaged would not
// install: the installer stops, and its own decoder finds where the stream
// breaks.
TEST(KitVerify, ADamagedKorval2IsASetThatWouldNotInstall) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const Workbench bench;
    const fs::path p = bench.path();
    const std::string korval2 = read_file(p / "set/disk2/KORVAL.2");
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t offset;
        const char* problem;
    };
    std::string last_changed = korval2;
    last_changed.back() = static_cast<char>(last_changed.back() ^ 0x33);
    const Case cases[] = {
        {"cut", korval2.substr(0, 400000), 400000, "ends before its end code"},
        {"last_byte", last_changed, korval2.size(), "ends before its end code"},
    };
    for (const Case& c : cases) {
        fs::create_directories(p / c.name);
        write_file(p / c.name / "KORVAL.2", c.bytes);
        int status = -1;
        JsonFields j = bench.verify_json({"set/disk1.img", c.name}, status);
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(j["disks.1.verdict"], "NO TABLE") << c.name;
        EXPECT_EQ(j["set.verdict"], "WOULD NOT INSTALL") << c.name;
        EXPECT_EQ(j["set.unpacked_size"], "null") << c.name;
        EXPECT_EQ(j["set.damage.disk"], c.name);
        EXPECT_EQ(j["set.damage.file"], "A:\\KORVAL.2");
        EXPECT_EQ(j["set.damage.offset"], std::to_string(c.offset)) << c.name;
        EXPECT_NE(j["set.reason"].find(c.problem), std::string::npos) << j["set.reason"];
        const kt_test::ProcessResult text = bench.verify({"set/disk1.img", c.name});
        EXPECT_NE(text.out.find("The set would not install: its packed data breaks at offset "), std::string::npos)
            << text.out;
    }
}

}  // namespace
}  // namespace kit_test
