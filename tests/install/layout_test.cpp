#include "install/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "install/data_area_builder.h"
#include "install/keyboard.h"
#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::InstallTest;

class LayoutTest : public InstallTest {
  protected:
    // The stored bytes up to and including the terminating zero.
    std::string stored(Ref at) { return std::string(data.text(at), data.text_length(at) + 1); }
    static std::string code(std::uint8_t c, Ref operand) {
        return {static_cast<char>(c), static_cast<char>(operand & 0xFF), static_cast<char>(operand >> 8)};
    }
};

TEST_F(LayoutTest, BannerIsThreeFullRowsBetweenLineBreaks) {
    const std::string row1 = "\xC9" + std::string(78, '\xCD') + "\xBB";
    const std::string row2 =
        "\xBA" + std::string(22, ' ') + "Korval Thrane Installation Program" + std::string(22, ' ') + "\xBA";
    const std::string row3 = "\xC8" + std::string(78, '\xCD') + "\xBC";
    const std::string banner = "\r\n" + row1 + row2 + row3 + "\r\n";
    ASSERT_EQ(banner.size(), 244u);
    EXPECT_EQ(text_at(layout.banner), banner);
    EXPECT_EQ(text_at(layout.rule), std::string(80, '\xC4'));
}

TEST_F(LayoutTest, FixedTextsAreStoredByteForByte) {
    const std::vector<std::pair<Ref, std::string>> texts = {
        {layout.error_frame_start, dialogue::FRAME_START},
        {layout.error_frame_end, dialogue::FRAME_END},
        {layout.name_readme, "README.TXT"},
        {layout.name_korval0, "KORVAL.0  "},
        {layout.name_korval1, "KORVAL.1  "},
        {layout.name_korval2, "KORVAL.2  "},
        {layout.name_exe, "KORVAL.EXE"},
        {layout.name_dat, "KORVAL.DAT"},
        {layout.name_lff, "KORVAL.LFF"},
        {layout.yes_no_prompt, "  (Y/N)"},
        {layout.answer_yes, dialogue::YES},
        {layout.answer_no, dialogue::NO},
        {layout.erase_char, "\b \b"},
        {layout.line_end, "\r\n"},
        {layout.msg_needs_386, dialogue::NEEDS_386},
        {layout.msg_needs_dos3, dialogue::NEEDS_DOS3},
        {layout.msg_needs_vga, dialogue::NEEDS_VGA},
        {layout.drive_prompt, dialogue::DRIVE_PROMPT},
        {layout.drive_echo, "C:\r\n\n"},
        {layout.msg_invalid_drive, dialogue::INVALID_DRIVE},
        {layout.msg_no_space, dialogue::NO_SPACE},
        {layout.dir_question, "\xFE Do you want the game to be put in a directory called 'KORVAL' ?"},
        {layout.dir_prompt, dialogue::ENTRY},
        {layout.msg_cant_make_dir, dialogue::CANT_MAKE},
        {layout.msg_same_dir, "  ERROR: That is the directory the game is installed from.\r\n\n\a"},
        {layout.progress_mark, dialogue::MARK},
        {layout.disk2_prompt, dialogue::DISK2_PROMPT},
        {layout.disk2_blank, dialogue::DISK2_BLANK},
        {layout.dir_text, "\\KORVAL"},
    };
    for (const auto& [at, text] : texts) EXPECT_EQ(text_at(at), text);
}

TEST_F(LayoutTest, MessagesCarryTheirCodesAndOperands) {
    const Ref name = layout.current_file_name;
    const std::vector<std::pair<Ref, std::string>> messages = {
        {layout.msg_cant_create, "Can't create file " + code(MSG_STRING_PTR, name)},
        {layout.msg_cant_open, "Can't open file " + code(MSG_STRING_PTR, name)},
        {layout.msg_read_error, "Read error in file " + code(MSG_STRING_PTR, name)},
        {layout.msg_write_error, "Write error in file " + code(MSG_STRING_PTR, name)},
        {layout.msg_cant_close, "Can't close file " + code(MSG_STRING_PTR, name)},
        {layout.msg_bad_packed, "Bad packed data in file " + code(MSG_STRING_PTR, name)},
        {layout.msg_making, "Making " + code(MSG_STRING, layout.name_lff) + " "},
        {layout.msg_installed,
         "\r\n" + code(MSG_STRING, layout.rule) + "\r\n\xFE Korval Thrane is now installed.\r\n"},
        {layout.msg_copying, "Copying " + code(MSG_STRING, layout.source_path) + " to " +
                                 code(MSG_STRING, layout.dest_path) + " "},
    };
    for (const auto& [at, bytes] : messages) {
        // Operands may hold zero bytes, so compare the exact length.
        const std::string got(data.text(at), bytes.size() + 1);
        EXPECT_EQ(got, bytes + std::string(1, '\0'));
    }
}

TEST_F(LayoutTest, VariablesStartWithTheirLoadValues) {
    EXPECT_EQ(data.byte(layout.exit_code), 1);
    EXPECT_EQ(data.word(layout.current_file_name), 0);
    EXPECT_EQ(text_at(0), "");  // a reference not yet set names an empty text
    EXPECT_EQ(data.byte(layout.dac_probe), 0x78);
    EXPECT_EQ(data.byte(layout.dac_probe + 1), 0x56);
    EXPECT_EQ(data.byte(layout.dac_probe + 2), 0x00);
    EXPECT_EQ(data.byte(layout.mode_changed), FLAG_FALSE);
    EXPECT_EQ(layout.dir_text, layout.dir_area + 3);
    for (Ref i = 7; i <= 41; ++i) EXPECT_EQ(data.byte(layout.dir_text + i), 0) << i;
    EXPECT_EQ(data.word(layout.dir_line + LINE_START), layout.dir_text);
    EXPECT_EQ(data.word(layout.dir_line + LINE_LIMIT), layout.dir_text + 41);
    for (Ref i = 0; i <= 80; ++i) EXPECT_EQ(data.byte(layout.source_dir + i), 0);
}

// The DOS build's area holds only what the layout needs.
TEST(LayoutSize, FitsTheNearDataAreaOfTheDosBuild) {
    auto data = std::make_unique<DataArea>();
    const Layout layout = lay_out(*data);
    EXPECT_FALSE(layout.overflowed);
    EXPECT_LE(layout.size, NEAR_DATA_AREA_SIZE);
}

TEST(DataAreaBuilderTest, StopsAtTheEndOfTheSegment) {
    auto data = std::make_unique<DataArea>();
    DataAreaBuilder b(*data);
    b.reserve(DataArea::SIZE - 2);
    EXPECT_FALSE(b.overflowed());
    const Ref at = b.text("xyz");
    EXPECT_TRUE(b.overflowed());
    EXPECT_EQ(at, DataArea::SIZE - 2);
    EXPECT_EQ(data->byte(at), 'x');
    EXPECT_EQ(data->byte(at + 1), 'y');
    EXPECT_EQ(data->byte(0), 0);  // nothing wrapped round to the start
}

}  // namespace
}  // namespace install
