// The README's pictures of the demo are what the demo shows: the installer's
// screen at its end, drawn from its output, and the checker's lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/host/terminal/cp437.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/process.h"

namespace kit_test {
namespace {

// The 80-column screen a console draws from DOS output: carriage return,
// line feed, backspace, the bell heard and not seen, a line full at 80.
class Screen {
  public:
    void write(const std::string& bytes) {
        for (const char c : bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (byte == '\r') {
                column_ = 0;
            } else if (byte == '\n') {
                ++row_;
            } else if (byte == '\b') {
                if (column_ > 0) --column_;
            } else if (byte != '\a') {
                cells_[row_][column_] = byte;
                if (++column_ == WIDTH) {
                    column_ = 0;
                    ++row_;
                }
            }
        }
    }

    // Its lines in UTF-8 without trailing blanks, from the first line
    // written on to the last.
    [[nodiscard]] std::string text() const {
        std::string text;
        if (cells_.empty()) return text;
        for (int row = cells_.begin()->first; row <= cells_.rbegin()->first; ++row) {
            std::string line;
            const auto found = cells_.find(row);
            if (found != cells_.end()) {
                int column = 0;
                for (const auto& [at, byte] : found->second) {
                    for (; column < at; ++column) line += ' ';
                    dos::host::append_cp437_utf8(byte, line);
                    ++column;
                }
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            text += line + "\n";
        }
        return text;
    }

  private:
    static constexpr int WIDTH = 80;
    std::map<int, std::map<int, std::uint8_t>> cells_;
    int row_ = 0;
    int column_ = 0;
};

// The text of the first fenced block after the line that holds lead.
std::string readme_block(const std::string& lead) {
    const std::string readme = read_file(KT_README);
    const std::size_t at = readme.find(lead);
    if (at == std::string::npos) return "README lacks \"" + lead + "\"";
    const std::size_t open = readme.find("```\n", at);
    const std::size_t close = readme.find("\n```", open + 4);
    if (open == std::string::npos || close == std::string::npos) return "no block after \"" + lead + "\"";
    return readme.substr(open + 4, close - open - 4 + 1);
}

// Lines of a program's output as the README shows them: no carriage
// returns, no trailing blanks.
std::string as_shown(const std::string& out) {
    std::string text;
    std::string line;
    for (const char c : out) {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
        line.clear();
    }
    return text;
}

// The demo's run, as scripts/demo.sh makes it: both images in A:, an empty
// C:, keys C, Enter for \KORVAL and Enter at the disk-2 prompt.
class ReadmeDemo : public testing::Test {
  protected:
    void SetUp() override {
        KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks,
                             kt_test::built::readme);
        for (const char* image : {"disk1.img", "disk2.img"})
            fs::copy_file(DemoDrives::demo() / image, dir_.path() / image);
        fs::create_directories(dir_.path() / "C");
    }

    kt_test::ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                               const std::string& keys = "") const {
        kt_test::ProcessRun run;
        run.program = program;
        run.args = args;
        run.env["DOSDRIVES"] = "A=disk1.img,disk2.img;C=C";
        run.working_dir = dir_.path();
        run.input = keys;
        return kt_test::run_process(run);
    }

  private:
    kt_test::ScratchFolder dir_{"readme_demo"};
};

TEST_F(ReadmeDemo, SessionScreenIsTheInstallersScreenAtItsEnd) {
    const kt_test::ProcessResult result = run(KT_INSTALL_PROGRAM, {}, "c\n\n");
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.status, 0) << result.err;
    Screen screen;
    screen.write(result.out);
    EXPECT_TRUE(screen.text() == readme_block("A session, as the 80-column screen shows it:"))
        << "the demo shows:\n"
        << screen.text();
}

TEST_F(ReadmeDemo, CheckerLinesAreWhatMkdisksVerifyPrints) {
    const kt_test::ProcessResult result = run(KT_MKDISKS_PROGRAM, {"verify", "disk1.img", "disk2.img"});
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(as_shown(result.out) == readme_block("then disk 2, which carries no table, and whether the set would install:"))
        << "mkdisks verify prints:\n"
        << as_shown(result.out);
}

// The join across the disk change is the heart of the installer: the demo
// carries a real part of KORVAL.DAT on disk 2, more than one copy block.
TEST_F(ReadmeDemo, Disk2HoldsARealPartOfKorvalDat) {
    EXPECT_GT(fs::file_size(DemoDrives::demo() / "disk2" / "KORVAL.2"), 65'535u);
}

}  // namespace
}  // namespace kit_test
