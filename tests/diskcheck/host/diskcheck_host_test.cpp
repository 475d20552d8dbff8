// The stamped checker run as a program: a disk folder mapped as A:, the
// checker copied into it, a table built there and then verified.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string BANNER =
    "Disk Checksum checker, Korval Thrane install kit V1.00a\r\n"
    "Korval Thrane distribution team, 1993\r\n"
    "\r\n";

struct Outcome {
    int status;
    std::string output;
};

// Runs program in dir with DOSDRIVES mapping dir as A: and nothing else
// in its environment.
Outcome run_in(const fs::path& dir, const fs::path& program, std::vector<std::string> arguments) {
    kt_test::ProcessRun run;
    run.program = program.string();
    run.args = std::move(arguments);
    run.inherit_env = false;
    run.env["DOSDRIVES"] = "A=" + dir.string();
    run.working_dir = dir;
    run.give_up_after = std::chrono::seconds(60);  // a hung checker is killed, and fails the test
    const kt_test::ProcessResult ran = kt_test::run_process(run);
    return {ran.exited ? ran.status : -1, ran.out};
}

using kt_test::write_file;

std::uint16_t reference_sum(const std::string& bytes) {
    std::uint32_t sum = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes.back());
    for (char c : bytes) {
        sum += static_cast<std::uint8_t>(c);
    }
    return static_cast<std::uint16_t>(sum);
}

std::string padded(const std::string& path) {
    return path + std::string(path.size() < 32 ? 32 - path.size() : 0, ' ');
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class DiskcheckHostTest : public ::testing::Test {
  protected:
    DiskcheckHostTest() {
        disk_ = root_ / "disk1";
        fs::create_directories(disk_ / "DATA");
        fs::copy_file(KT_DISKCHECK_PROGRAM, disk_ / "DISKCHEK.EXE");
        files_ = {{"KORVAL.0", std::string(3000, 'k') + "end"},
                  {"KORVAL.1", std::string("\x01\x02\xFF", 3)},
                  {"INSTALL.EXE", std::string("MZ\x90\x00", 4)},
                  {"README.TXT", "Korval Thrane\r\n"},
                  {"DATA\\LEVEL.DAT", std::string(5000, '\xEE')}};
        for (const auto& [name, bytes] : files_) {
            std::string host = name;
            std::replace(host.begin(), host.end(), '\\', '/');
            write_file(disk_ / host, bytes);
        }
    }
    kt_test::ScratchFolder root_{"diskcheck-host"};
    fs::path disk_;
    std::map<std::string, std::string> files_;
};

TEST_F(DiskcheckHostTest, TheBuiltCheckerCarriesAnEmptyTable) {
    const std::vector<std::uint8_t> bytes = kt_test::read_bytes(KT_DISKCHECK_PROGRAM);
    ASSERT_GT(bytes.size(), 34u);
    EXPECT_TRUE(std::all_of(bytes.end() - 34, bytes.end(), [](std::uint8_t b) { return b == 0; }));
    const Outcome outcome = run_in(disk_, disk_ / "DISKCHEK.EXE", {});
    EXPECT_EQ(outcome.output, BANNER + "Nothing to do...\r\n");
    EXPECT_NE(outcome.status, 0);
}

TEST_F(DiskcheckHostTest, BuildsAtTheRootOfADiskAndVerifiesIt) {
    const fs::path checker = disk_ / "DISKCHEK.EXE";
    const std::size_t database_offset = fs::file_size(checker) - 34;

    const Outcome built = run_in(disk_, checker, {"build", "kordisk1"});
    ASSERT_EQ(built.status, 0) << built.output;
    const std::string head =
        BANNER + "\r\nBuilding Checksums from current directory (and subdirectories)\r\n";
    ASSERT_EQ(built.output.substr(0, head.size()), head);
    EXPECT_FALSE(fs::exists(disk_ / "DISKCHEK.$$$"));

    // One line per file, in the order the host lists them; the checker
    // itself is left out.
    std::vector<std::string> order;
    for (const std::string& line : lines_of(built.output.substr(head.size()))) {
        ASSERT_EQ(line.substr(0, 7), "Adding ") << line;
        const std::string path = line.substr(7, line.find(' ', 7) - 7);
        ASSERT_EQ(path.substr(0, 3), "A:\\");
        const auto file = files_.find(path.substr(3));
        ASSERT_NE(file, files_.end()) << path;
        char sum[8];
        std::snprintf(sum, sizeof sum, "%04X", reference_sum(file->second));
        EXPECT_EQ(line, "Adding " + padded(path) + "OK ($" + sum + ")");
        order.push_back(path);
    }
    ASSERT_EQ(order.size(), files_.size());

    // The table, byte for byte, behind the unchanged program image.
    const std::vector<std::uint8_t> bytes = kt_test::read_bytes(checker);
    ASSERT_EQ(bytes.size(), database_offset + 34 + 130 * order.size());
    std::vector<std::uint8_t> table = {static_cast<std::uint8_t>(order.size()), 0};
    const std::string label = "kordisk1";
    table.insert(table.end(), label.begin(), label.end());
    table.resize(34, 0);
    for (const std::string& path : order) {
        std::vector<std::uint8_t> record(path.begin(), path.end());
        record.resize(128, 0);
        const std::uint16_t sum = reference_sum(files_[path.substr(3)]);
        record.push_back(static_cast<std::uint8_t>(sum & 0xFF));
        record.push_back(static_cast<std::uint8_t>(sum >> 8));
        table.insert(table.end(), record.begin(), record.end());
    }
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(database_offset), bytes.end()),
        table);
    EXPECT_EQ(kt_test::read_bytes(KT_DISKCHECK_PROGRAM).size(),
              database_offset + 34);  // the build's own copy is untouched

    std::string expected = BANNER + "Checking CheckSums for \"kordisk1\".\r\n";
    for (const std::string& path : order) {
        expected += "Checking file, " + padded(path) + "OK\r\n";
    }
    const Outcome verified = run_in(disk_, checker, {});
    EXPECT_EQ(verified.output, expected);
    EXPECT_EQ(verified.status, 0);

    // One byte changed: that file fails, the run still ends with 0.
    write_file(disk_ / "KORVAL.1", std::string("\x01\x02\xFE", 3));
    expected = BANNER + "Checking CheckSums for \"kordisk1\".\r\n";
    for (const std::string& path : order) {
        expected += "Checking file, " + padded(path) +
                    (path == "A:\\KORVAL.1" ? "FAIL (Checksums dont match)" : "OK") + "\r\n";
    }
    const Outcome failed = run_in(disk_, checker, {});
    EXPECT_EQ(failed.output, expected);
    EXPECT_EQ(failed.status, 0);
}

TEST_F(DiskcheckHostTest, ACheckerOutsideTheDrivesRebuildsItsOwnFile) {
    // Known as the current directory plus its upper-cased name; its table
    // file and the copy beside it are the host files next to it.
    const fs::path elsewhere = root_ / "tools";
    fs::create_directories(elsewhere);
    const fs::path checker = elsewhere / "diskcheck";
    fs::copy_file(KT_DISKCHECK_PROGRAM, checker);
    fs::remove(disk_ / "DISKCHEK.EXE");
    const std::size_t database_offset = fs::file_size(checker) - 34;

    const Outcome built = run_in(disk_, checker, {"build", "tools"});
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(fs::file_size(checker), database_offset + 34 + 130 * files_.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);

    const Outcome verified = run_in(disk_, checker, {});
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(lines_of(verified.output).size(), 4 + files_.size());
    EXPECT_EQ(verified.output.find("FAIL"), std::string::npos) << verified.output;
}

// The rebuilt checker stands under its name with the old one's
// permissions; a file of the user's named like an older copy is kept
// and recorded.
TEST_F(DiskcheckHostTest, ARebuildKeepsPermissionsAndTheUsersFiles) {
    const fs::path checker = disk_ / "DISKCHEK.EXE";
    const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(checker, mode);
    files_["DISKCHEK.$$$"] = "mine";
    write_file(disk_ / "DISKCHEK.$$$", "mine");

    const Outcome built = run_in(disk_, checker, {"build", "kordisk1"});
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("Adding A:\\DISKCHEK.$$$"), std::string::npos) << built.output;
    EXPECT_EQ(fs::status(checker).permissions(), mode);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(disk_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "DISKCHEK.$$$", "DISKCHEK.EXE", "INSTALL.EXE",
                                               "KORVAL.0", "KORVAL.1", "README.TXT"}));
    const std::vector<std::uint8_t> mine = kt_test::read_bytes(disk_ / "DISKCHEK.$$$");
    EXPECT_EQ(std::string(mine.begin(), mine.end()), "mine");

    const Outcome verified = run_in(disk_, checker, {});
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(lines_of(verified.output).size(), 4 + files_.size());
}

TEST_F(DiskcheckHostTest, AReadOnlyCheckerIsRefusedBeforeTheWalk) {
    const fs::path checker = disk_ / "DISKCHEK.EXE";
    fs::permissions(checker, fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::uint8_t> before = kt_test::read_bytes(checker);
    const Outcome built = run_in(disk_, checker, {"build", "kordisk1"});
    EXPECT_EQ(built.output, BANNER + "Unable to open file, A:\\DISKCHEK.EXE...Exiting...");
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(kt_test::read_bytes(checker), before);
    // The four files, DATA and the checker: no copy was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(disk_), fs::directory_iterator()), 6);
}

}  // namespace
