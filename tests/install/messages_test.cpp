/*
 * Prints messages held in the data area and checks not only the text but how it is cut into
 * console writes. A message is literal bytes mixed with codes, each followed by a two-byte address
 * of the value to insert. Output collects in an 80-byte buffer that is written when full, at the
 * end of an insert and at the end of the message, and the expected lists follow from these three
 * rules. Tests place their texts and values from SCRATCH upwards, so that the real layout stays
 * intact.
 */
#include "install/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::InstallTest;

// Far above everything lay_out() places.
constexpr Ref SCRATCH = 0x9000;

// Builds a code with its operand, low byte first: operand 0x9100 becomes 00 91. The braces make a
// three-character string, so a zero byte is kept and does not end it.
std::string code(std::uint8_t c, Ref operand) {
    return {static_cast<char>(c), static_cast<char>(operand & 0xFF), static_cast<char>(operand >> 8)};
}

// print() returns everything the machine has written so far, so tests that loop over cases use a
// fresh machine for each one instead.
class MessagesTest : public InstallTest {
  protected:
    // Stores `bytes` (codes and all) as a message and prints it.
    std::vector<std::string> print(const std::string& bytes, Ref at = SCRATCH) {
        put_text(at, bytes);
        print_message(ctx, at);
        return machine.console_writes();
    }
};

TEST_F(MessagesTest, LiteralTextIsWrittenInPiecesOfEighty) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> writes;
    };
    // The edges matter: 80 bytes are one write with no empty one after it, and 0 bytes are none at
    // all.
    for (const Case& c : {Case{0, {}}, Case{1, {1}}, Case{79, {79}}, Case{80, {80}}, Case{81, {80, 1}},
                          Case{100, {80, 20}}, Case{160, {80, 80}}}) {
        dos::SimMachine fresh;
        Context local{fresh, data, layout, buffers, unpacker};
        std::string text;
        // 80 is not a multiple of 26, so the second piece starts with C, not A, and a repeated or
        // swapped piece would show.
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
        put_text(SCRATCH, text);
        print_message(local, SCRATCH);
        std::vector<std::size_t> sizes;
        for (const std::string& w : fresh.console_writes()) sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.writes) << c.length << " bytes";
        EXPECT_EQ(fresh.console(), text);
    }
}

TEST_F(MessagesTest, CopyMessageIsWrittenAtTheEndOfEachPath) {
    put_text(layout.source_path, "A:\\KORVAL.0  ");
    put_text(layout.dest_path, "C:\\KORVAL\\KORVAL.EXE");
    print_message(ctx, layout.msg_copying);
    EXPECT_EQ(machine.console_writes(),
              (std::vector<std::string>{"Copying A:\\KORVAL.0  ", " to C:\\KORVAL\\KORVAL.EXE", " "}));
}

TEST_F(MessagesTest, InsertFillingTheBufferSplitsAtEighty) {
    put_text(SCRATCH + 0x100, "12345");
    // 78 dots leave room for two bytes: "12" fills the buffer and forces a write, "345" goes out
    // at the end of the insert, and "xyz" at the end of the message.
    const auto writes = print(std::string(78, '.') + code(MSG_STRING, SCRATCH + 0x100) + "xyz");
    EXPECT_EQ(writes, (std::vector<std::string>{std::string(78, '.') + "12", "345", "xyz"}));
}

TEST_F(MessagesTest, EmptyInsertStillWritesWhatIsPending) {
    put_text(SCRATCH + 0x100, "");
    // Without the insert, "abcd" would be a single write.
    EXPECT_EQ(print("ab" + code(MSG_STRING, SCRATCH + 0x100) + "cd"), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(MessagesTest, NumbersInDecimalAndHexadecimal) {
    constexpr Ref VALUE = SCRATCH + 0x100;
    struct Case {
        std::uint8_t code;
        std::uint16_t value;
        std::string shown;
    };
    // Decimal drops leading zeros but keeps one digit for 0, while hexadecimal is padded to four
    // capital digits. 0x1200 shows as 0 because its low byte comes first in memory.
    const Case cases[] = {
        {MSG_WORD_DEC, 0, "0"},         {MSG_WORD_DEC, 7, "7"},         {MSG_WORD_DEC, 10, "10"},
        {MSG_WORD_DEC, 10000, "10000"}, {MSG_WORD_DEC, 65535, "65535"}, {MSG_BYTE_DEC, 255, "255"},
        {MSG_BYTE_DEC, 0x1200, "0"},  // only the byte is read
        {MSG_WORD_HEX, 0, "0000"},      {MSG_WORD_HEX, 10, "000A"},     {MSG_WORD_HEX, 43981, "ABCD"},
    };
    for (const Case& c : cases) {
        dos::SimMachine fresh;
        Context local{fresh, data, layout, buffers, unpacker};
        data.set_word(VALUE, c.value);
        put_text(SCRATCH, "[" + code(c.code, VALUE) + "]");
        print_message(local, SCRATCH);
        EXPECT_EQ(fresh.console_writes(), (std::vector<std::string>{"[" + c.shown, "]"}))
            << int{c.code} << " " << c.value;
    }
}

TEST_F(MessagesTest, OperandBytesAreNeverReadAsEndOrCode) {
    // Low byte 0, low byte 5 (a code), high byte 0.
    put_text(0x9A00, "lo0");
    put_text(0x9A05, "lo5");
    // Keeps the third case meaningful: only an address below 0x100 has a zero high byte.
    ASSERT_LT(layout.error_frame_end, 0x100);
    const auto writes = print(code(MSG_STRING, 0x9A00) + code(MSG_STRING, 0x9A05) +
                              code(MSG_STRING, layout.error_frame_end) + "!");
    EXPECT_EQ(writes, (std::vector<std::string>{"lo0", "lo5", "\r\n\a", "!"}));
}

TEST_F(MessagesTest, InsertsNestAndEachLevelWritesAtItsEnd) {
    constexpr Ref INNER = SCRATCH + 0x100;
    constexpr Ref VALUE = SCRATCH + 0x200;
    constexpr Ref POINTER = SCRATCH + 0x210;
    data.set_word(VALUE, 42);
    put_text(INNER, "x" + code(MSG_WORD_DEC, VALUE) + "y");
    data.set_word(POINTER, INNER);
    // The pointer code goes through POINTER to INNER. The number's end writes "<x42", the outer
    // text included, then the end of INNER writes "y" and the end of the message ">".
    EXPECT_EQ(print("<" + code(MSG_STRING_PTR, POINTER) + ">"), (std::vector<std::string>{"<x42", "y", ">"}));
}

TEST_F(MessagesTest, HighBytesPassUnchanged) {
    // Where char is signed, FE is -2, so a signed comparison against the small code values would
    // take it for a code.
    EXPECT_EQ(print("\x06\x1b\xfe\xff"), (std::vector<std::string>{"\x06\x1b\xfe\xff"}));
}

TEST_F(MessagesTest, MessageInsertingItselfStillEnds) {
    const auto writes = print("a" + code(MSG_STRING, SCRATCH));
    ASSERT_FALSE(writes.empty());
    // How many times the text is repeated is left open; the call must return and print nothing but
    // that text.
    EXPECT_EQ(machine.console().find_first_not_of('a'), std::string::npos);
}

}  // namespace
}  // namespace install
