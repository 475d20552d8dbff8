#include "dos/host/platform/posix/key_decoder.h"

namespace dos::host::platform::posix {
namespace {

enum : std::uint8_t {
    SCAN_F1 = 59,
    SCAN_F2 = 60,
    SCAN_F3 = 61,
    SCAN_F4 = 62,
    SCAN_F5 = 63,
    SCAN_F6 = 64,
    SCAN_F7 = 65,
    SCAN_F8 = 66,
    SCAN_F9 = 67,
    SCAN_F10 = 68,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_CENTER = 76,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INS = 82,
    SCAN_DEL = 83,
    SCAN_SHIFT_TAB = 15,
};

std::optional<std::uint8_t> letter_key(char c) {
    switch (c) {
        case 'A':
            return SCAN_UP;
        case 'B':
            return SCAN_DOWN;
        case 'C':
            return SCAN_RIGHT;
        case 'D':
            return SCAN_LEFT;
        case 'E':
            return SCAN_CENTER;
        case 'H':
            return SCAN_HOME;
        case 'F':
            return SCAN_END;
        case 'P':
            return SCAN_F1;
        case 'Q':
            return SCAN_F2;
        case 'R':
            return SCAN_F3;
        case 'S':
            return SCAN_F4;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> tilde_key(int number) {
    switch (number) {
        case 1:
        case 7:
            return SCAN_HOME;
        case 2:
            return SCAN_INS;
        case 3:
            return SCAN_DEL;
        case 4:
        case 8:
            return SCAN_END;
        case 5:
            return SCAN_PGUP;
        case 6:
            return SCAN_PGDN;
        case 11:
            return SCAN_F1;
        case 12:
            return SCAN_F2;
        case 13:
            return SCAN_F3;
        case 14:
            return SCAN_F4;
        case 15:
            return SCAN_F5;
        case 17:
            return SCAN_F6;
        case 18:
            return SCAN_F7;
        case 19:
            return SCAN_F8;
        case 20:
            return SCAN_F9;
        case 21:
            return SCAN_F10;
        default:
            return std::nullopt;
    }
}

// The key of a CSI sequence, its modifiers left aside.
std::optional<std::uint8_t> scan_code_of_key(char final_byte, std::string_view params);

}  // namespace

SequenceState sequence_state(std::string_view s) {
    if (s.empty()) return SequenceState::Incomplete;
    if (s[0] == 'O') return s.size() >= 2 ? SequenceState::Complete : SequenceState::Incomplete;
    if (s[0] != '[') return SequenceState::Complete;
    if (s.size() >= 2 && s[1] == '[')
        return s.size() >= 3 ? SequenceState::Complete : SequenceState::Incomplete;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x40 && c <= 0x7E) return SequenceState::Complete;
        if (c < 0x20 || c > 0x3F) return SequenceState::Complete;  // broken; ends here
    }
    return SequenceState::Incomplete;
}

std::optional<std::uint8_t> scan_code_of(std::string_view s) {
    if (s.size() < 2) return std::nullopt;
    if (s[0] == 'O') return letter_key(s[1]);
    if (s[0] != '[') return std::nullopt;
    if (s[1] == '[') {  // Linux console: F1..F5 as "[[A".."[[E"
        if (s.size() == 3 && s[2] >= 'A' && s[2] <= 'E')
            return static_cast<std::uint8_t>(SCAN_F1 + (s[2] - 'A'));
        return std::nullopt;
    }
    const char final_byte = s.back();
    const std::string_view params = s.substr(1, s.size() - 2);
    // "1;5S" and "14;5~": the modifier 5 is Ctrl.
    const bool ctrl = params.size() >= 2 && params.substr(params.size() - 2) == ";5";
    const std::optional<std::uint8_t> key = scan_code_of_key(final_byte, params);
    if (key == SCAN_F4 && ctrl) return SCAN_CTRL_F4;
    return key;
}

namespace {

std::optional<std::uint8_t> scan_code_of_key(char final_byte, std::string_view params) {
    if (final_byte == '~') {
        int number = 0;
        for (char c : params) {
            if (c == ';') break;  // modifiers are not told apart
            if (c < '0' || c > '9' || number > 99) return std::nullopt;
            number = number * 10 + (c - '0');
        }
        return tilde_key(number);
    }
    if (final_byte == 'Z') return SCAN_SHIFT_TAB;
    return letter_key(final_byte);
}

}  // namespace

}  // namespace dos::host::platform::posix
