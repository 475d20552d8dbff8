#include "tools/mkdisks/demo_game.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dos/little_endian.h"
#include "tools/korpack/korval_dat.h"

namespace mkdisks {
namespace {

std::uint32_t read_u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return dos::load_le32(std::span(bytes).subspan(at).first<4>());
}

std::uint16_t read_u16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return dos::load_le16(std::span(bytes).subspan(at).first<2>());
}

class DemoGame : public testing::Test {
  protected:
    static void SetUpTestSuite() { game_ = new GameFiles(make_demo_game()); }
    static void TearDownTestSuite() { delete game_; }
    static GameFiles* game_;
};

GameFiles* DemoGame::game_ = nullptr;

TEST_F(DemoGame, IsTheSameOnEveryRun) {
    const GameFiles again = make_demo_game();
    EXPECT_EQ(again.executable, game_->executable);
    EXPECT_EQ(again.readme, game_->readme);
    EXPECT_TRUE(again.data == game_->data);
}

TEST_F(DemoGame, DataIsAroundTwoAndAHalfMebibytes) {
    EXPECT_GT(game_->data.size(), 2'200'000u);
    EXPECT_LT(game_->data.size(), 2'700'000u);
}

// The installer demands 4 MiB: the demo game should need nearly all of it.
// KORVAL.DAT alone must also fit disk 2, however little room the programs
// leave on disk 1.
TEST_F(DemoGame, InstalledGameNeedsCloseToFourMebibytes) {
    const std::size_t dat = korpack::make_korval_dat(game_->data).size();
    const std::size_t installed = game_->readme.size() + game_->executable.size() + dat + game_->data.size();
    EXPECT_GT(installed, 3'800'000u);
    EXPECT_LT(installed, 4'194'304u);
    EXPECT_LT(dat, 1'457'664u);
}

// Even beside no programs at all, KORVAL.DAT overflows disk 1 by more than
// one block of the copy: the demo's install joins KORVAL.2 across the disk
// change, as the real game's does.
TEST_F(DemoGame, KorvalDatDoesNotFitOnDisk1) {
    const std::size_t dat = korpack::make_korval_dat(game_->data).size();
    EXPECT_GT(dat + game_->executable.size() + game_->readme.size(), 1'457'664u + 65'535u);
}

// DOS loads what the MZ header declares: its page count must cover the file.
TEST_F(DemoGame, ExecutableIsAnMzProgramWhoseHeaderMatchesItsLength) {
    const std::vector<std::uint8_t>& exe = game_->executable;
    ASSERT_GT(exe.size(), 64u);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    const std::size_t last_page = read_u16(exe, 2);
    const std::size_t pages = read_u16(exe, 4);
    EXPECT_EQ((pages - 1) * 512 + (last_page == 0 ? 512 : last_page), exe.size());
    EXPECT_LT(exe.size(), 256u * 1024);
}

TEST_F(DemoGame, ReadmeIsADosText) {
    const std::string text(game_->readme.begin(), game_->readme.end());
    EXPECT_NE(text.find("KORVAL THRANE"), std::string::npos);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_GT(at, 0u);
        EXPECT_EQ(text[at - 1], '\r') << "bare line feed at " << at;
    }
}

// The directory's entries must describe the file exactly: back to back,
// from behind the directory to the end.
TEST_F(DemoGame, LibraryDirectoryCoversTheWholeFile) {
    const std::vector<std::uint8_t>& lff = game_->data;
    ASSERT_EQ(std::string(lff.begin(), lff.begin() + 4), "LFF\x1A");
    const std::size_t count = read_u16(lff, 6);
    std::size_t expected_offset = 8 + 20 * count;
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 8 + 20 * i;
        names.insert(std::string(reinterpret_cast<const char*>(&lff[entry])));
        EXPECT_EQ(read_u32(lff, entry + 12), expected_offset) << i;
        expected_offset += read_u32(lff, entry + 16);
    }
    EXPECT_EQ(expected_offset, lff.size());
    EXPECT_EQ(names.size(), count) << "names repeat";
    EXPECT_TRUE(names.contains("LEVEL01.MAP"));
    EXPECT_TRUE(names.contains("MUSIC.SND"));
}

}  // namespace
}  // namespace mkdisks
