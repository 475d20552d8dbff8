// The console's text and keys on Windows: what WriteConsoleW is given for
// the screen layer's UTF-8 and column escape, and the keys of console
// key events.
#include <gtest/gtest.h>

#include <windows.h>

#include "dos/host/platform/windows/console_keys.h"
#include "dos/host/platform/windows/console_text.h"

namespace {

using dos::host::platform::Key;
using dos::host::platform::windows::console_pieces;
using dos::host::platform::windows::KeyEventReader;

TEST(ConsoleText, CharactersAreUtf16AndTheColumnEscapeIsAMove) {
    // "╔═╗" then a line end that keeps column 3, then the mark.
    const auto pieces = console_pieces("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\x1b[4G\xE2\x96\xA0\a\b");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, L"\u2554\u2550\u2557\r\n");
    EXPECT_FALSE(pieces[0].column);
    EXPECT_EQ(pieces[1].column, 3);
    EXPECT_EQ(pieces[2].text, L"\u25A0\a\b");
}

TEST(ConsoleText, AnythingElseWithEscapeIsText) {
    const auto pieces = console_pieces("a\x1b[12Hb\x1b[");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, L"a\x1b[12Hb\x1b[");
}

KEY_EVENT_RECORD key_down(WORD virtual_key, wchar_t c, DWORD modifiers = 0, WORD repeats = 1) {
    KEY_EVENT_RECORD e{};
    e.bKeyDown = TRUE;
    e.wRepeatCount = repeats;
    e.wVirtualKeyCode = virtual_key;
    e.uChar.UnicodeChar = c;
    e.dwControlKeyState = modifiers;
    return e;
}

TEST(ConsoleKeys, EventsAreThePcKeyboardsKeys) {
    struct Case {
        const char* what;
        KEY_EVENT_RECORD event;
        Key::Kind kind;
        std::string text;
        std::uint8_t scan;
    };
    const Case cases[] = {
        {"a letter", key_down('C', L'c'), Key::Kind::Character, "c", 0},
        {"Enter", key_down(VK_RETURN, L'\r'), Key::Kind::Character, "\r", 0},
        {"Backspace", key_down(VK_BACK, L'\b'), Key::Kind::Character, "\b", 0},
        {"Ctrl-C, the break", key_down('C', 3, LEFT_CTRL_PRESSED), Key::Kind::Character, "\x03", 0},
        {"a letter beyond ASCII", key_down(0, L'\u00E9'), Key::Kind::Character, "\xC3\xA9", 0},
        {"F1", key_down(VK_F1, 0), Key::Kind::Scan, "", 59},
        {"Left", key_down(VK_LEFT, 0), Key::Kind::Scan, "", 75},
        {"Delete", key_down(VK_DELETE, 0), Key::Kind::Scan, "", 83},
        {"Ctrl-F4, the disk change", key_down(VK_F4, 0, RIGHT_CTRL_PRESSED), Key::Kind::Scan, "",
         dos::host::platform::SCAN_CTRL_F4},
        {"Shift-Tab", key_down(VK_TAB, L'\t', SHIFT_PRESSED), Key::Kind::Scan, "", 15},
    };
    for (const Case& c : cases) {
        KeyEventReader reader;
        const std::vector<Key> keys = reader.keys_of(c.event);
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0].kind, c.kind) << c.what;
        EXPECT_EQ(keys[0].text, c.text) << c.what;
        EXPECT_EQ(keys[0].scan, c.scan) << c.what;
    }
}

TEST(ConsoleKeys, ReleasesAndModifiersGiveNothingAndRepeatsGiveEach) {
    KeyEventReader reader;
    KEY_EVENT_RECORD up = key_down('C', L'c');
    up.bKeyDown = FALSE;
    EXPECT_TRUE(reader.keys_of(up).empty());
    EXPECT_TRUE(reader.keys_of(key_down(VK_SHIFT, 0, SHIFT_PRESSED)).empty());
    EXPECT_EQ(reader.keys_of(key_down('Y', L'y', 0, 3)).size(), 3u);
}

TEST(ConsoleKeys, ACharacterInTwoSurrogatesIsOneKey) {
    KeyEventReader reader;
    EXPECT_TRUE(reader.keys_of(key_down(0, 0xD83D)).empty());
    const std::vector<Key> keys = reader.keys_of(key_down(0, 0xDE00));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].text, "\xF0\x9F\x98\x80");
}

TEST(ConsoleKeys, AltAndDigitsGiveTheirCharacterWhenAltIsLetGo) {
    KeyEventReader reader;
    KEY_EVENT_RECORD alt_up = key_down(VK_MENU, L'\u00C7');
    alt_up.bKeyDown = FALSE;
    const std::vector<Key> keys = reader.keys_of(alt_up);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].text, "\xC3\x87");
}

}  // namespace
