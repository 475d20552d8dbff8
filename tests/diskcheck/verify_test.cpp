#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker_fixture.h"

namespace diskcheck::testing {
namespace {

class VerifyTest : public CheckerTest {
  protected:
    VerifyTest() {
        sim.add_file("A:\\KORVAL.0", std::string_view("abc"));         // 0x0189
        sim.add_file("A:\\README.TXT", std::string_view("\x10\x20"));  // 0x0050
    }
};

std::string line(std::string_view path, std::string_view verdict) {
    return verdict_line("Checking file, ", path, verdict);
}

const std::string HEADER = std::string(BANNER) + "Checking CheckSums for \"kordisk1\".\r\n";

TEST_F(VerifyTest, EveryListedFileGetsItsVerdictLine) {
    sim.add_file("A:\\SUB\\DATA.BIN", std::string_view("\x01\x02\x03"));
    install_checker(table_bytes(5, "kordisk1",
                                {{"A:\\KORVAL.0", 0x0189},
                                 {"A:\\README.TXT", 0x0050 + 1},
                                 {"A:\\GONE.TXT", 0},
                                 {"A:\\SUB\\DATA.BIN", 0x0009},
                                 {"A:\\KORVAL.0", 0x0189}}));
    const RunResult result = run();
    EXPECT_EQ(result.output, HEADER + line("A:\\KORVAL.0", "OK") +
                                 line("A:\\README.TXT", "FAIL (Checksums dont match)") +
                                 line("A:\\GONE.TXT", "FAIL (Cant Open)") + line("A:\\SUB\\DATA.BIN", "OK") +
                                 line("A:\\KORVAL.0", "OK"));
    // Verdicts never change the status.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sim.open_handle_count(), 0u);
}

TEST_F(VerifyTest, ALastByteChangedByOneFails) {
    install_checker(table_bytes(1, "kordisk1", {{"A:\\KORVAL.0", 0x0189}}));
    EXPECT_EQ(run().output, HEADER + line("A:\\KORVAL.0", "OK"));
    sim.add_file("A:\\KORVAL.0", std::string_view("abd"));
    EXPECT_EQ(run().output, HEADER + line("A:\\KORVAL.0", "FAIL (Checksums dont match)"));
}

TEST_F(VerifyTest, ModeWordsOtherThanBuildWithALabelVerify) {
    install_checker(table_bytes(1, "kordisk1", {{"A:\\KORVAL.0", 0x0189}}));
    for (std::string_view tail : {"", "build", "BUILD kordisk1", "Build x", "check kordisk1", " build"}) {
        const RunResult result = run(tail);
        EXPECT_EQ(result.output, HEADER + line("A:\\KORVAL.0", "OK")) << tail;
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(VerifyTest, LongLabelsAndPathsArePrintedWhole) {
    const std::string label(32, 'L');
    const std::string path = "A:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" +
                             std::string(8, 'F') + "\\" + "LONGNAME.TXT";
    sim.add_file(path, std::string_view("z"));
    install_checker(table_bytes(1, label, {{path, 'z' * 2}}));
    EXPECT_EQ(run().output, std::string(BANNER) + "Checking CheckSums for \"" + label + "\".\r\n" +
                                "Checking file, " + path + "OK\r\n");
}

TEST_F(VerifyTest, RunsThatStopEarly) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> table;  // behind the program image; none when the checker is missing
        bool checker_present;
        std::string expected;
    };
    const std::vector<std::uint8_t> one_record = table_bytes(1, "kordisk1", {{"A:\\KORVAL.0", 0x0189}});
    const std::vector<Case> cases = {
        {"checker missing",
         {},
         false,
         std::string(BANNER) + "Error opening file, A:\\DISKCHEK.EXE\r\nExiting...\r\n"},
        {"no table", {}, true, std::string(BANNER) + "No checksum information present in file...\r\n"},
        {"half a count",
         {0x01},
         true,
         std::string(BANNER) + "No checksum information present in file...\r\n"},
        {"empty table", table_bytes(0, "kordisk1", {}), true, std::string(BANNER) + "Nothing to do...\r\n"},
        {"label cut short",
         {one_record.begin(), one_record.begin() + 20},
         true,
         std::string(BANNER) + "Checksum information incomplete, the table ends early...\r\n"},
        {"record cut short",
         {one_record.begin(), one_record.end() - 1},
         true,
         HEADER + "Checksum information incomplete, the table ends early...\r\n"},
        {"fewer records than counted", table_bytes(3, "kordisk1", {{"A:\\KORVAL.0", 0x0189}}), true,
         HEADER + line("A:\\KORVAL.0", "OK") +
             "Checksum information incomplete, the table ends early...\r\n"},
    };
    for (const Case& c : cases) {
        if (c.checker_present) {
            install_checker(c.table);
        } else {
            ASSERT_FALSE(sim.exists(CHECKER));
        }
        const RunResult result = run();
        EXPECT_EQ(result.output, c.expected) << c.what;
        EXPECT_NE(result.status, 0) << c.what;
        EXPECT_EQ(sim.open_handle_count(), 0u) << c.what;
    }
}

TEST_F(VerifyTest, CountsFrom32768UpAreCheckedToo) {
    std::vector<std::uint8_t> table = table_bytes(0x8000, "kordisk1", {});
    for (int i = 0; i < 0x8000; ++i) {
        const std::vector<std::uint8_t> record = table_bytes(0, "", {{"A:\\KORVAL.0", 0x0189}});
        table.insert(table.end(), record.begin() + 34, record.end());
    }
    install_checker(table);
    const RunResult result = run();
    EXPECT_EQ(result.status, 0);
    std::string expected = HEADER;
    for (int i = 0; i < 0x8000; ++i) {
        expected += line("A:\\KORVAL.0", "OK");
    }
    EXPECT_EQ(result.output, expected);
}

TEST_F(VerifyTest, AReadErrorIsReportedOnTheFilesLineAndTheRunGoesOn) {
    install_checker(table_bytes(2, "kordisk1", {{"A:\\KORVAL.0", 0x0189}, {"A:\\README.TXT", 0x0050}}));
    // The whole table comes in one read; KORVAL.0's first read delivers
    // its bytes and the next one fails.
    sim.fail_nth(dos::Op::Read, 3, 0x1F);
    const RunResult result = run();
    EXPECT_EQ(result.output,
              HEADER + line("A:\\KORVAL.0", "FAIL (Cant Read)") + line("A:\\README.TXT", "OK"));
    EXPECT_EQ(result.status, 0);
}

// The stage a tool runs prints what the program prints, and tells of each
// listed file what its line says; a file it could not read has no sum.
TEST_F(VerifyTest, AToolHearsEachListedFileAsItsLineSaysIt) {
    struct Heard final : VerifyListener {
        void listed(const ListedFile& f) override {
            files.push_back(std::string(f.path) + " " + std::to_string(f.expected) + " " + std::to_string(f.sum) +
                            " " + std::string(verdict_text(f.verdict)));
        }
        std::vector<std::string> files;
    } heard;
    install_checker(table_bytes(4, "kordisk1",
                                {{"A:\\KORVAL.0", 0x0189},
                                 {"A:\\README.TXT", 0x0051},
                                 {"A:\\GONE.TXT", 7},
                                 {"A:\\BAD.TXT", 9}}));
    sim.add_file("A:\\BAD.TXT", std::string_view("x"));
    machine.cant_read.insert("A:\\BAD.TXT");
    const std::string expected = run().output;
    const std::size_t before = sim.console().size();
    EXPECT_TRUE(verify_disk(machine, CHECKER, OFFSET, &heard));
    EXPECT_EQ(sim.console().substr(before), expected);
    EXPECT_EQ(heard.files, (std::vector<std::string>{"A:\\KORVAL.0 393 393 OK",
                                                     "A:\\README.TXT 81 80 FAIL (Checksums dont match)",
                                                     "A:\\GONE.TXT 7 0 FAIL (Cant Open)",
                                                     "A:\\BAD.TXT 9 0 FAIL (Cant Read)"}));
    EXPECT_EQ(sum_file(machine, "A:\\README.TXT").sum, 0x0050);
    EXPECT_EQ(sum_file(machine, "A:\\GONE.TXT").verdict, Verdict::CANT_OPEN);
    EXPECT_EQ(sum_file(machine, "A:\\BAD.TXT").verdict, Verdict::CANT_READ);
}

}  // namespace
}  // namespace diskcheck::testing
