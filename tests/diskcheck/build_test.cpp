#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "checker_fixture.h"

namespace diskcheck::testing {
namespace {

const std::string BUILDING =
    std::string(BANNER) + "\r\nBuilding Checksums from current directory (and subdirectories)\r\n";

std::string adding(std::string_view path, std::string_view verdict) {
    return verdict_line("Adding ", path, verdict);
}

std::string checking(std::string_view path, std::string_view verdict) {
    return verdict_line("Checking file, ", path, verdict);
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class BuildTest : public CheckerTest {
  public:
    // The old table: two records that the new one replaces.
    const std::vector<std::uint8_t> old_table =
        table_bytes(2, "old", {{"A:\\OLD.ONE", 0x1111}, {"A:\\OLD.TWO", 0x2222}});

    BuildTest() {
        install_checker(old_table);
        sim.add_file("A:\\KORVAL.0", std::string_view("abc"));
        sim.add_file("A:\\HIDDEN.SYS", std::string_view("\x01"), dos::ATTR_HIDDEN | dos::ATTR_SYSTEM);
        sim.add_file("A:\\KTDISK", std::string_view(""), dos::ATTR_VOLUME_LABEL);
        sim.add_file("A:\\SUB\\DATA.BIN", std::string_view("\x02\x03"));
        sim.add_file("A:\\SUB\\DISKCHEK.EXE", std::string_view("not me"));
        sim.add_file("A:\\SUB\\DEEP\\EMPTY.TXT", std::string_view(""));
        sim.add_file("A:\\SUB\\DEEP\\DISKCHEK.EXE\\INSIDE.TXT", std::string_view("hidden by its folder"));
        sim.add_file("A:\\SUB\\RO.TXT", std::string_view("r"), dos::ATTR_READ_ONLY);
        sim.add_file("A:\\LAST.TXT", std::string_view("\xFF"));
    }

    // The records the tree above gives, in walk order.
    static std::vector<Entry> tree_entries() {
        return {{"A:\\KORVAL.0", 0x0189},      {"A:\\HIDDEN.SYS", 0x0002},
                {"A:\\SUB\\DATA.BIN", 0x0008}, {"A:\\SUB\\DEEP\\EMPTY.TXT", 0x0000},
                {"A:\\SUB\\RO.TXT", 0x00E4},   {"A:\\LAST.TXT", 0x01FE}};
    }

    static std::string tree_output() {
        return BUILDING + adding("A:\\KORVAL.0", "OK ($0189)") + adding("A:\\HIDDEN.SYS", "OK ($0002)") +
               adding("A:\\SUB\\DATA.BIN", "OK ($0008)") + adding("A:\\SUB\\DEEP\\EMPTY.TXT", "OK ($0000)") +
               adding("A:\\SUB\\RO.TXT", "OK ($00E4)") + adding("A:\\LAST.TXT", "OK ($01FE)");
    }
};

TEST_F(BuildTest, RecordsTheTreeDepthFirstAndVerifiesIt) {
    const std::vector<std::string> root = names_in("A:\\");
    const RunResult result = run("build kordisk1");
    EXPECT_EQ(result.output, tree_output());
    EXPECT_EQ(result.status, 0);
    // The program image is kept and the new table stands behind it.
    const auto checker = sim.file(CHECKER);
    ASSERT_TRUE(checker);
    const std::vector<std::uint8_t> image = program_image();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), checker->begin()));
    EXPECT_EQ(stored_table(), table_bytes(6, "kordisk1", tree_entries()));
    EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));  // no copy left behind
    EXPECT_EQ(sim.open_handle_count(), 0u);

    const RunResult verified = run();
    std::string expected = std::string(BANNER) + "Checking CheckSums for \"kordisk1\".\r\n";
    for (const Entry& entry : tree_entries()) {
        expected += checking(entry.path, "OK");
    }
    EXPECT_EQ(verified.output, expected);
}

TEST_F(BuildTest, ARebuildWithFewerFilesLeavesTheOldRemainsBehind) {
    ASSERT_EQ(run("build kordisk1").status, 0);
    const std::vector<std::uint8_t> six = stored_table();
    for (const char* gone :
         {"A:\\SUB\\DATA.BIN", "A:\\SUB\\RO.TXT", "A:\\SUB\\DEEP\\EMPTY.TXT", "A:\\LAST.TXT"}) {
        sim.set_attributes(gone, 0);
        ASSERT_EQ(sim.delete_file(gone).ok(), true);
    }
    ASSERT_EQ(run("build again").status, 0);
    std::vector<std::uint8_t> expected =
        table_bytes(2, "again", {{"A:\\KORVAL.0", 0x0189}, {"A:\\HIDDEN.SYS", 2}});
    expected.insert(expected.end(), six.begin() + static_cast<std::ptrdiff_t>(expected.size()), six.end());
    EXPECT_EQ(stored_table(), expected);

    const RunResult verified = run();
    EXPECT_EQ(verified.output, std::string(BANNER) + "Checking CheckSums for \"again\".\r\n" +
                                   checking("A:\\KORVAL.0", "OK") + checking("A:\\HIDDEN.SYS", "OK"));
}

TEST_F(BuildTest, LabelFromTheCommandLine) {
    struct Case {
        std::string tail;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"build abc", "abc"},
        {"build \"disk one\" ignored words", "disk one"},
        {"build " + std::string(40, 'x'), std::string(32, 'x')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.tail).status, 0) << c.tail;
        const std::vector<std::uint8_t> table = stored_table();
        ASSERT_GE(table.size(), 34u);
        std::string stored(32, '\0');
        std::copy(table.begin() + 2, table.begin() + 34, stored.begin());
        std::string expected = c.label;
        expected.resize(32, '\0');
        EXPECT_EQ(stored, expected) << c.tail;
    }
}

TEST_F(BuildTest, PathsStartFromTheCurrentDirectory) {
    sim.set_current('A', "\\SUB");
    ASSERT_EQ(run("build sub").status, 0);
    EXPECT_EQ(stored_table(), table_bytes(3, "sub",
                                          {{"A:\\SUB\\DATA.BIN", 0x0008},
                                           {"A:\\SUB\\DEEP\\EMPTY.TXT", 0x0000},
                                           {"A:\\SUB\\RO.TXT", 0x00E4}}));
}

TEST_F(BuildTest, FilesThatCannotBeSummedGetNoRecord) {
    machine.cant_open.insert("A:\\HIDDEN.SYS");
    machine.cant_read.insert("A:\\SUB\\DATA.BIN");
    const RunResult result = run("build kordisk1");
    EXPECT_EQ(result.output, BUILDING + adding("A:\\KORVAL.0", "OK ($0189)") +
                                 adding("A:\\HIDDEN.SYS", "FAIL (Can't Open)") +
                                 adding("A:\\SUB\\DATA.BIN", "FAIL (Can't Read)") +
                                 adding("A:\\SUB\\DEEP\\EMPTY.TXT", "OK ($0000)") +
                                 adding("A:\\SUB\\RO.TXT", "OK ($00E4)") +
                                 adding("A:\\LAST.TXT", "OK ($01FE)"));
    EXPECT_EQ(result.status, 0);
    std::vector<Entry> entries = tree_entries();
    entries.erase(entries.begin() + 1, entries.begin() + 3);
    EXPECT_EQ(stored_table(), table_bytes(4, "kordisk1", entries));
}

// DOS refuses paths of more than 81 characters, so the walk of a deeper
// tree ends where it ends on DOS: at the first directory whose listing's
// pattern would be longer.
TEST_F(BuildTest, ADirectoryDeeperThanDosReachesCannotBeRead) {
    // 3 + 9 * 13 = 120 characters of directory.
    std::string deep = "A:\\";
    for (int i = 0; i < 9; ++i) {
        deep += "DIRECTRY.00" + std::to_string(i) + "\\";
    }
    ASSERT_EQ(deep.size(), 120u);
    sim.add_file(deep + "FILENAME.TXT", std::string_view("x"));
    for (const char* gone : {"A:\\KORVAL.0", "A:\\HIDDEN.SYS", "A:\\LAST.TXT"}) {
        ASSERT_TRUE(sim.delete_file(gone).ok());
    }
    sim.set_current('A', "\\DIRECTRY.000");

    const RunResult result = run("build deep");
    // A:\DIRECTRY.000\...\DIRECTRY.005\*.* would be 84 characters.
    EXPECT_EQ(result.output,
              BUILDING + "Problem Reading directory for " + deep.substr(0, 3 + 6 * 13) + "\r\n");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::uint8_t> table = stored_table();
    ASSERT_GE(table.size(), 34u);
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + 34), table_bytes(0, "deep", {}));
}

TEST_F(BuildTest, MoreFilesThanOpenHandlesAreRecordedWhole) {
    for (int i = 0; i < 40; ++i) {
        sim.add_file("A:\\MANY\\F" + std::to_string(i) + ".TXT", std::string_view("m"));
    }
    sim.set_current('A', "\\MANY");
    ASSERT_EQ(run("build many").status, 0);
    EXPECT_EQ(stored_table().size(), 34u + 40u * 130u);
    EXPECT_EQ(stored_table()[0], 40);
}

TEST_F(BuildTest, A65536thFileStopsTheBuildInsteadOfWrappingTheCount) {
    for (int d = 0; d < 256; ++d) {
        for (int f = 0; f < 256; ++f) {
            if (d != 255 || f != 255) {
                sim.add_file("A:\\MANY\\D" + std::to_string(d) + "\\F" + std::to_string(f),
                             std::string_view(""));
            }
        }
    }
    sim.set_current('A', "\\MANY");
    ASSERT_EQ(run("build full").status, 0);
    const std::vector<std::uint8_t> full = stored_table();
    ASSERT_EQ(full.size(), 34u + 130u * 65535u);
    EXPECT_EQ(full[0], 0xFF);
    EXPECT_EQ(full[1], 0xFF);

    sim.add_file("A:\\MANY\\D255\\F255", std::string_view(""));
    const std::vector<std::string> root = names_in("A:\\");
    const RunResult result = run("build over");
    EXPECT_NE(result.status, 0);
    const std::string last = adding("A:\\MANY\\D255\\F254", "OK ($0000)");
    const std::string stop = "Too many files, a table holds at most 65535...Exiting...\r\n";
    ASSERT_GT(result.output.size(), last.size() + stop.size());
    EXPECT_EQ(result.output.substr(result.output.size() - last.size() - stop.size()), last + stop);
    EXPECT_EQ(stored_table(), full);
    EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));
}

struct FailureCase {
    const char* name;
    std::function<void(BuildTest&)> stage;
    std::string expected_after_banner;
    bool checker_there = true;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BuildFailureTest : public BuildTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BuildFailureTest, LeavesTheOldCheckerWhole) {
    GetParam().stage(*this);
    const std::vector<std::string> root = names_in("A:\\");
    const RunResult result = run("build kordisk1");
    EXPECT_EQ(result.output, std::string(BANNER) + GetParam().expected_after_banner);
    EXPECT_NE(result.status, 0);
    if (GetParam().checker_there) {
        sim.set_attributes(CHECKER, 0);
        EXPECT_EQ(sim.file(CHECKER), checker_with(old_table));
    }
    EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));
    EXPECT_EQ(sim.open_handle_count(), 0u);
}

const std::string UNABLE_TO_OPEN = "Unable to open file, A:\\DISKCHEK.EXE...Exiting...";
const std::string WALKED = BuildTest::tree_output().substr(BANNER.size());

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildFailureTest,
    ::testing::Values(
        FailureCase{"CheckerMissing", [](BuildTest& t) { ASSERT_TRUE(t.sim.delete_file(CHECKER).ok()); },
                    UNABLE_TO_OPEN, false},
        FailureCase{"CopyCannotBeCreated",
                    [](BuildTest& t) {
                        t.sim.fail_nth(dos::Op::Create, 1);  // under 5Ah's name
                        t.sim.fail_nth(dos::Op::Create, 2);  // under the checker's own
                    },
                    UNABLE_TO_OPEN},
        FailureCase{"DiskFullWhileCopying", [](BuildTest& t) { t.sim.fill_disk_after('A', 100); },
                    UNABLE_TO_OPEN},
        FailureCase{"CheckerUnreadable", [](BuildTest& t) { t.machine.cant_read.insert(CHECKER); },
                    UNABLE_TO_OPEN},
        FailureCase{"DiskFullWhileWritingRecords",
                    [](BuildTest& t) { t.sim.fill_disk_after('A', OFFSET + 164 + 34 + 130); },
                    WALKED + "Unable to write file count record...\r\n"},
        FailureCase{"CountPositionCannotBeSought", [](BuildTest& t) { t.sim.fail_nth(dos::Op::Seek, 2); },
                    WALKED + "Unable to write file count record...\r\n"},
        FailureCase{"CurrentDirectoryUnknown", [](BuildTest& t) { t.machine.fail_current_dir = true; },
                    "\r\nBuilding Checksums from current directory (and subdirectories)\r\n"
                    "Unable to read the current directory...Exiting...\r\n"},
        FailureCase{"WriteProtectedDisk", [](BuildTest& t) { t.sim.set_write_protected('A'); },
                    UNABLE_TO_OPEN},
        // Refused before the walk: it could never be replaced after it.
        FailureCase{"CheckerReadOnly",
                    [](BuildTest& t) { t.sim.set_attributes(CHECKER, dos::ATTR_READ_ONLY); }, UNABLE_TO_OPEN},
        FailureCase{"CheckerCannotBeRenamed",
                    [](BuildTest& t) { t.machine.rename_mode = FaultyMachine::Rename::REFUSING; },
                    WALKED + "Unable to replace file, A:\\DISKCHEK.EXE...Exiting...\r\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The copy takes the checker's place in one rename where the system
// replaces files that way. Where it refuses (DOS), the old checker steps
// aside under a free name first and is deleted once the new one stands.
// Either way the copy is whole before the checker is touched.
TEST_F(BuildTest, TheCopyTakesTheCheckersPlace) {
    struct Case {
        FaultyMachine::Rename mode;
        std::vector<std::string> calls;  // COPY and ASIDE stand for the names 5Ah gave
    };
    const std::vector<Case> cases = {
        {FaultyMachine::Rename::REPLACING, {"rename COPY A:\\DISKCHEK.EXE"}},
        {FaultyMachine::Rename::REFUSING_EXISTING,
         {"rename COPY A:\\DISKCHEK.EXE", "delete ASIDE", "rename A:\\DISKCHEK.EXE ASIDE",
          "rename COPY A:\\DISKCHEK.EXE", "delete ASIDE"}},
    };
    const std::vector<std::uint8_t> built = checker_with(table_bytes(6, "kordisk1", tree_entries()));
    for (const Case& c : cases) {
        ASSERT_TRUE(sim.delete_file(CHECKER).ok());
        install_checker(old_table);
        const std::vector<std::string> root = names_in("A:\\");
        machine.rename_mode = c.mode;
        machine.calls.clear();
        std::string copy;
        machine.on_rename = [&](const char* from, const char*) {
            if (copy.empty()) copy = from;
            if (copy == from) {
                EXPECT_EQ(sim.file(from), built);
            }
        };
        const RunResult result = run("build kordisk1");
        EXPECT_EQ(result.output, tree_output());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(sim.file(CHECKER), built);
        EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));
        ASSERT_EQ(copy.substr(0, 3), "A:\\");
        const std::string aside = machine.calls.size() > 1 ? machine.calls[1].substr(7) : "";
        std::vector<std::string> calls = c.calls;
        for (std::string& call : calls) {
            for (const auto& [mark, name] : {std::pair{"COPY", copy}, std::pair{"ASIDE", aside}}) {
                if (const std::size_t at = call.find(mark); at != std::string::npos) {
                    call.replace(at, std::string_view(mark).size(), name);
                }
            }
        }
        EXPECT_EQ(machine.calls, calls);
    }
}

// Where the copy cannot take the checker's place, the old one comes back;
// where even that fails, both are kept and the message names them.
TEST_F(BuildTest, ARefusedRenameKeepsBothCheckers) {
    machine.rename_mode = FaultyMachine::Rename::REFUSING_EXISTING;
    machine.failing_renames = {3};
    const std::vector<std::string> root = names_in("A:\\");
    RunResult result = run("build kordisk1");
    EXPECT_EQ(result.output, tree_output() + "Unable to replace file, A:\\DISKCHEK.EXE...Exiting...\r\n");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(sim.file(CHECKER), checker_with(old_table));
    EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));

    machine.calls.clear();
    machine.failing_renames = {7, 8};  // the first run made four
    result = run("build kordisk1");
    ASSERT_EQ(machine.calls.size(), 5u);  // with the delete that frees the name aside
    const std::string copy = machine.calls[0].substr(7, machine.calls[0].find(' ', 7) - 7);
    const std::string aside = machine.calls[1].substr(7);
    EXPECT_EQ(result.output, tree_output() + "The new table is in " + copy + ", the old checker in " + aside +
                                 ", unable to rename either to A:\\DISKCHEK.EXE...\r\n");
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(sim.exists(CHECKER));
    EXPECT_EQ(sim.file(copy), checker_with(table_bytes(6, "kordisk1", tree_entries())));
    EXPECT_EQ(sim.file(aside), checker_with(old_table));
}

// Where 5Ah's copy cannot be made (a host checker outside every drive is
// seen in the current directory, whose disk may not hold it), the copy
// takes the checker's name with an extension no file holds.
TEST_F(BuildTest, WithoutAUniqueNameTheCopyTakesAFreeExtension) {
    machine.fail_create_unique = true;
    sim.add_file("A:\\DISKCHEK.$$0", std::string_view("mine"));
    std::string copy;
    machine.on_rename = [&](const char* from, const char*) {
        if (copy.empty()) copy = from;
    };
    const RunResult result = run("build kordisk1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(copy, "A:\\DISKCHEK.$$1");
    EXPECT_EQ(sim.file(CHECKER), checker_with(table_bytes(7, "kordisk1", [] {
                  std::vector<Entry> entries = tree_entries();
                  entries.push_back({"A:\\DISKCHEK.$$0", 0x020E});
                  return entries;
              }())));
    EXPECT_EQ(sim.file("A:\\DISKCHEK.$$0"), bytes_of("mine"));
    EXPECT_FALSE(sim.exists("A:\\DISKCHEK.$$1"));
}

// The copy gets a name no file of the checker's directory holds, so files
// named like an older copy or like a leftover are kept and recorded like
// any other; only the copy itself is left out.
TEST_F(BuildTest, FilesNamedLikeACopyAreKeptAndRecorded) {
    const std::vector<Entry> users = {
        {"A:\\DISKCHEK.$$$", 0x0141}, {"A:\\00000000", 0x00C2}, {"A:\\00000001", 0x00C6}};
    sim.add_file(users[0].path, std::string_view("old\x01"));
    sim.add_file(users[1].path, std::string_view("a"));
    sim.add_file(users[2].path, std::string_view("c"));
    sim.add_file("A:\\SUB\\00000002", std::string_view("b"));
    const std::vector<std::string> root = names_in("A:\\");
    ASSERT_EQ(run("build kordisk1").status, 0);
    std::vector<Entry> entries = tree_entries();
    entries.insert(entries.begin() + 5, Entry{"A:\\SUB\\00000002", 0x00C4});
    entries.insert(entries.end(), users.begin(), users.end());
    EXPECT_EQ(stored_table(), table_bytes(10, "kordisk1", entries));
    EXPECT_EQ(sorted(names_in("A:\\")), sorted(root));
    EXPECT_EQ(sim.file(users[0].path), bytes_of("old\x01"));
}

}  // namespace
}  // namespace diskcheck::testing
