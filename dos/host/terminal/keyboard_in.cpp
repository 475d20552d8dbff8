#include "dos/host/terminal/keyboard_in.h"

#include <array>

#include "dos/host/terminal/cp437.h"

namespace dos::host {
namespace {

constexpr std::uint8_t CTRL_C = 0x03;
constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t ENTER = 0x0D;
constexpr std::uint8_t DELETE = 0x7F;

// A terminal's byte as the PC keyboard gives it; nothing for Ctrl-C.
std::optional<std::uint8_t> plain_key(std::uint8_t b) {
    if (b == CTRL_C) return std::nullopt;
    if (b == DELETE || b == BACKSPACE) return BACKSPACE;
    if (b == '\r' || b == '\n') return ENTER;
    return b;
}

}  // namespace

KeyboardIn::KeyboardIn(platform::Stream in, platform::Stream out)
    : in_(in), terminal_input_(platform::is_terminal(in)), keys_(in, out) {}

std::optional<std::uint8_t> KeyboardIn::next() {
    if (!pending_.empty()) {
        const std::uint8_t b = pending_.front();
        pending_.pop_front();
        return b;
    }
    return terminal_input_ ? next_from_terminal() : next_from_stream();
}

std::optional<std::uint8_t> KeyboardIn::next_from_terminal() {
    for (;;) {
        const platform::Key key = keys_.next();
        switch (key.kind) {
            case platform::Key::Kind::End:
                return std::nullopt;
            case platform::Key::Kind::Scan:
                if (key.scan == platform::SCAN_CTRL_F4 && disk_change_) {
                    disk_change_();
                    continue;
                }
                pending_.push_back(key.scan);
                return 0;
            case platform::Key::Kind::Character:
                break;
        }
        if (key.text.size() == 1 && static_cast<std::uint8_t>(key.text[0]) < 0x80) {
            return plain_key(static_cast<std::uint8_t>(key.text[0]));
        }
        // The program gets a typed character in code page 437, one key
        // each; a character that code page lacks is dropped.
        if (const std::optional<std::uint8_t> b = cp437_of_utf8(key.text)) return b;
    }
}

std::optional<std::uint8_t> KeyboardIn::next_from_stream() {
    for (;;) {
        if (ended_) return std::nullopt;
        std::array<std::uint8_t, 1> b{};
        if (platform::read(in_, b).count != 1) {
            ended_ = true;
            return std::nullopt;
        }
        const bool after_cr = after_cr_;
        after_cr_ = b[0] == '\r';
        if (b[0] == '\n') {
            if (after_cr) continue;  // CR LF is one Enter
            return ENTER;
        }
        return b[0];
    }
}

}  // namespace dos::host
