/*
 * Feeds scripted keys to the installer's keyboard routines and compares the answer or the edited
 * text with what reached the console. Typed letters are folded to upper case before they are shown
 * or stored. The line editor works in place on a text in the data area, so its result is read back
 * from there.
 */
#include "install/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::InstallTest;

using KeyboardTest = InstallTest;

// The backquote and the brace sit just outside 'a' to 'z' and must stay as they are, as must the
// zero and the high bytes. The explicit length of 10 keeps the zero from ending the string.
TEST_F(KeyboardTest, ReadKeyUpperFoldsOnlyLowerCaseLetters) {
    machine.push_keys(std::string_view("azAZ`{\x00\x1b\xE1\xFF", 10));
    const std::vector<std::uint8_t> expected = {'A', 'Z', 'A', 'Z', '`', '{', 0, 0x1B, 0xE1, 0xFF};
    for (std::uint8_t want : expected) EXPECT_EQ(read_key_upper(ctx), want);
    EXPECT_EQ(machine.console(), "");
}

TEST_F(KeyboardTest, AskYesNoWaitsForAnAnswerAndShowsIt) {
    struct Case {
        std::string keys;
        bool yes;
    };
    // The last case sends Esc, Tab, 'q', '5', a zero and 'K' before 'n'; the first six are passed
    // over without any output.
    for (const Case& c : {Case{"\r", true}, Case{"Y", true}, Case{"y", true}, Case{"N", false},
                          Case{"n", false}, Case{std::string("\x1b\tq5\0Kn", 7), false}}) {
        dos::SimMachine sim;
        sim.push_keys(c.keys);
        Context local{sim, data, layout, buffers, unpacker};
        EXPECT_EQ(ask_yes_no(local), c.yes);
        const std::string answer = c.yes ? dialogue::YES : dialogue::NO;
        EXPECT_EQ(sim.console_writes(), (std::vector<std::string>{"  (Y/N)", answer}));
    }
}

TEST_F(KeyboardTest, EditLineCases) {
    const std::string& erase = dialogue::ERASE;
    std::string letters45, first41;
    for (int i = 0; i < 45; ++i) letters45 += static_cast<char>('a' + i % 26);
    for (int i = 0; i < 41; ++i) first41 += static_cast<char>('A' + i % 26);
    struct Case {
        const char* what;
        std::string before, keys, after, screen;
    };
    // The first typed character replaces the old text, while Enter or a backspace before it leaves
    // that text alone. The line holds 41 characters: of the 45 letters the last four are dropped
    // without echo, the backspace removes the 41st and 'Z' takes its place. An arrow key arrives
    // as a zero and a scan code; the zero is ignored and the code 0x4B is taken as 'K'.
    const Case cases[] = {
        {"enter first", "\\KORVAL", "\r", "\\KORVAL", "\r\n"},
        {"typing", "\\KORVAL", "ab\r", "AB", "AB\r\n"},
        {"backspace", "\\KORVAL", "abc\b\b\r", "A", "ABC" + erase + erase + "\r\n"},
        {"backspace at start", "\\KORVAL", "\b\b\r", "\\KORVAL", "\r\n"},
        {"erase everything", "", "ab\b\b\b\r", "", "AB" + erase + erase + "\r\n"},
        {"control keys", "", "\x1b\t\x01x\r", "X", "X\r\n"},
        {"left arrow", "", std::string("\0K\r", 3), "K", "K\r\n"},
        {"past the limit", "", letters45 + "\bz\r", first41.substr(0, 40) + "Z", first41 + erase + "Z\r\n"},
        {"blank and high bytes", "", " \xE1\xFE\r", " \xE1\xFE", " \xE1\xFE\r\n"},
    };
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.push_keys(c.keys);
        Context local{sim, data, layout, buffers, unpacker};
        // Clears all 42 bytes, 41 characters and the final zero, so that nothing is left over from
        // a longer earlier case.
        for (Ref i = 0; i <= 41; ++i) data.set_byte(layout.dir_text + i, 0);
        put_text(layout.dir_text, c.before);
        data.set_word(layout.dest_dir, 0xBEEF);  // the byte after the line's room
        edit_line(local, layout.dir_line);
        EXPECT_EQ(text_at(layout.dir_text), c.after) << c.what;
        EXPECT_EQ(sim.console(), c.screen) << c.what;
        EXPECT_EQ(data.word(layout.dest_dir), 0xBEEF) << c.what;
    }
}

TEST_F(KeyboardTest, EachTypedCharacterIsItsOwnWrite) {
    machine.push_keys("ok\r");
    edit_line(ctx, layout.dir_line);
    EXPECT_EQ(machine.console_writes(), (std::vector<std::string>{"O", "K", "\r\n"}));
}

}  // namespace
}  // namespace install
