/*
 * Compares the data area that lay_out fills with the expected texts, message codes and starting
 * values, byte for byte. The Layout holds references into that area, so each check follows a
 * reference and reads what is stored there. The last two tests cover size: the whole layout must
 * fit the DOS build's limit, and the builder must stop at the end of the segment and report it.
 */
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

using namespace dialogue;

class LayoutTest : public InstallTest {
  protected:
    // The stored bytes up to and including the terminating zero.
    std::string stored(Ref at) { return std::string(data.text(at), data.text_length(at) + 1); }
    // Builds a three-byte message code: the code itself, then the operand's low and high byte. An
    // operand of 0x1234 gives 0x34, 0x12 after the code.
    static std::string code(std::uint8_t c, Ref operand) {
        return {static_cast<char>(c), static_cast<char>(operand & 0xFF), static_cast<char>(operand >> 8)};
    }
};

TEST_F(LayoutTest, BannerIsThreeFullRowsBetweenLineBreaks) {
    // Three rows of 80 make 240, and a two-byte line break before and after them brings it to 244.
    ASSERT_EQ(BANNER.size(), 244u);
    EXPECT_EQ(text_at(layout.banner), BANNER);
    EXPECT_EQ(text_at(layout.rule), RULE);
}

TEST_F(LayoutTest, FixedTextsAreStoredByteForByte) {
    // Each file name is stored ten characters long, so the shorter KORVAL.0, KORVAL.1 and KORVAL.2
    // carry two trailing blanks.
    const std::vector<std::pair<Ref, std::string>> texts = {
        {layout.error_frame_start, FRAME_START},
        {layout.error_frame_end, FRAME_END},
        {layout.name_readme, "README.TXT"},
        {layout.name_korval0, "KORVAL.0  "},
        {layout.name_korval1, "KORVAL.1  "},
        {layout.name_korval2, "KORVAL.2  "},
        {layout.name_exe, "KORVAL.EXE"},
        {layout.name_dat, "KORVAL.DAT"},
        {layout.name_lff, "KORVAL.LFF"},
        {layout.yes_no_prompt, YES_NO},
        {layout.answer_yes, YES},
        {layout.answer_no, NO},
        {layout.erase_char, ERASE},
        {layout.line_end, "\r\n"},
        {layout.msg_needs_386, NEEDS_386},
        {layout.msg_needs_dos3, NEEDS_DOS3},
        {layout.msg_needs_vga, NEEDS_VGA},
        {layout.msg_bad_source_dir, NO_SOURCE_DIR},
        {layout.drive_prompt, DRIVE_PROMPT},
        {layout.drive_echo, drive_echo('C')},
        {layout.msg_invalid_drive, INVALID_DRIVE},
        {layout.msg_no_space, NO_SPACE},
        {layout.dir_question, DIR_QUESTION},
        {layout.dir_prompt, ENTRY},
        {layout.msg_cant_make_dir, CANT_MAKE},
        {layout.msg_same_dir, SAME_DIR},
        {layout.progress_mark, MARK},
        {layout.disk2_prompt, DISK2_PROMPT},
        {layout.disk2_blank, DISK2_BLANK},
        {layout.dir_text, "\\KORVAL"},
    };
    for (const auto& [at, text] : texts) EXPECT_EQ(text_at(at), text);
}

TEST_F(LayoutTest, MessagesCarryTheirCodesAndOperands) {
    const Ref name = layout.current_file_name;
    // The two codes differ by one step: MSG_STRING takes the reference of the text itself,
    // MSG_STRING_PTR that of a word which holds the text's reference. The file errors use the
    // second, so the same stored message serves whichever file current_file_name names at that
    // moment.
    const std::vector<std::pair<Ref, std::string>> messages = {
        {layout.msg_cant_create, cant_create(code(MSG_STRING_PTR, name))},
        {layout.msg_cant_open, cant_open(code(MSG_STRING_PTR, name))},
        {layout.msg_read_error, read_error(code(MSG_STRING_PTR, name))},
        {layout.msg_write_error, write_error(code(MSG_STRING_PTR, name))},
        {layout.msg_cant_close, cant_close(code(MSG_STRING_PTR, name))},
        {layout.msg_bad_packed, bad_packed(code(MSG_STRING_PTR, name))},
        {layout.msg_making, making(code(MSG_STRING, layout.name_lff))},
        {layout.msg_installed, installed(code(MSG_STRING, layout.rule))},
        {layout.msg_copying,
         copying(code(MSG_STRING, layout.source_path), code(MSG_STRING, layout.dest_path))},
    };
    for (const auto& [at, bytes] : messages) {
        // Operands may hold zero bytes, so compare the exact length.
        const std::string got(data.text(at), bytes.size() + 1);
        // The extra byte is the terminator. text_at would stop too early here, for instance at the
        // zero high byte of an operand below 0x100.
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
    // "\KORVAL" fills offsets 0 to 6, so the rest of the line's room, up to the terminator's place
    // at 41, must be zero.
    for (Ref i = 7; i <= 41; ++i) EXPECT_EQ(data.byte(layout.dir_text + i), 0) << i;
    EXPECT_EQ(data.word(layout.dir_line + LINE_START), layout.dir_text);
    // The limit lies 41 bytes past the start, which leaves room for 41 characters with the final
    // zero stored at the limit itself.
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

// The reserve leaves two bytes free, but "xyz" and its zero need four. 'x' and 'y' are stored, the
// rest is dropped and the overflow is flagged; the returned reference is still where the text
// began.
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
