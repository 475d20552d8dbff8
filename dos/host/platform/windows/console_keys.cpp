#include "dos/host/platform/windows/console_keys.h"

#include <optional>

#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform::windows {

namespace {

constexpr DWORD CTRL = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr std::uint8_t SCAN_SHIFT_TAB = 15;

// The PC's scan code of a key that types no character.
std::optional<std::uint8_t> scan_code_of(WORD key, DWORD modifiers) {
    if (key == VK_F4 && (modifiers & CTRL) != 0) return SCAN_CTRL_F4;
    if (key >= VK_F1 && key <= VK_F10) return static_cast<std::uint8_t>(59 + (key - VK_F1));
    switch (key) {
        case VK_HOME:
            return 71;
        case VK_UP:
            return 72;
        case VK_PRIOR:
            return 73;
        case VK_LEFT:
            return 75;
        case VK_CLEAR:
            return 76;
        case VK_RIGHT:
            return 77;
        case VK_END:
            return 79;
        case VK_DOWN:
            return 80;
        case VK_NEXT:
            return 81;
        case VK_INSERT:
            return 82;
        case VK_DELETE:
            return 83;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<Key> KeyEventReader::keys_of(const KEY_EVENT_RECORD& event) {
    const wchar_t c = event.uChar.UnicodeChar;
    // A character typed as Alt and digits comes when Alt is let go.
    const bool alt_typed = !event.bKeyDown && event.wVirtualKeyCode == VK_MENU && c != 0;
    if (!event.bKeyDown && !alt_typed) return {};

    std::optional<Key> key;
    if (event.wVirtualKeyCode == VK_TAB && (event.dwControlKeyState & SHIFT_PRESSED) != 0) {
        key = Key{Key::Kind::Scan, {}, SCAN_SHIFT_TAB};
    } else if (c == 0 || (event.wVirtualKeyCode == VK_F4 && (event.dwControlKeyState & CTRL) != 0)) {
        if (const std::optional<std::uint8_t> scan =
                scan_code_of(event.wVirtualKeyCode, event.dwControlKeyState)) {
            key = Key{Key::Kind::Scan, {}, *scan};
        }
    } else if (c >= 0xD800 && c <= 0xDBFF) {
        high_surrogate_ = c;
        return {};
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
        if (high_surrogate_ == 0) return {};
        const wchar_t pair[2] = {high_surrogate_, c};
        high_surrogate_ = 0;
        key = Key{Key::Kind::Character, utf8_of_wide({pair, 2}), 0};
    } else {
        high_surrogate_ = 0;
        key = Key{Key::Kind::Character, utf8_of_wide({&c, 1}), 0};
    }
    if (!key) return {};
    const WORD repeats = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
    return std::vector<Key>(repeats, *key);
}

}  // namespace dos::host::platform::windows
