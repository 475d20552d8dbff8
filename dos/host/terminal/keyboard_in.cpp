#include "dos/host/terminal/keyboard_in.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host/terminal/cp437.h"
#include "dos/host/terminal/key_decoder.h"

namespace dos::host {
namespace {

// An ESC not followed by more within this time was the Esc key itself.
constexpr int ESCAPE_WAIT_MS = 50;
constexpr std::size_t LONGEST_SEQUENCE = 16;

constexpr std::uint8_t CTRL_C = 0x03;
constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t ENTER = 0x0D;
constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t DELETE = 0x7F;

// A terminal's byte as the PC keyboard gives it; nothing for Ctrl-C.
std::optional<std::uint8_t> plain_key(std::uint8_t b) {
    if (b == CTRL_C) return std::nullopt;
    if (b == DELETE || b == BACKSPACE) return BACKSPACE;
    if (b == '\r' || b == '\n') return ENTER;
    return b;
}

}  // namespace

KeyboardIn::KeyboardIn(int in_fd, int out_fd)
    : in_fd_(in_fd), terminal_input_(::isatty(in_fd) == 1), terminal_(in_fd, out_fd) {}

std::optional<std::uint8_t> KeyboardIn::next() {
    if (!pending_.empty()) {
        const std::uint8_t b = pending_.front();
        pending_.pop_front();
        return b;
    }
    return terminal_input_ ? next_from_terminal() : next_from_stream();
}

bool KeyboardIn::break_typed() {
    // Only a program that reads keys has its terminal raw; before that a
    // typed Ctrl-C is the terminal's own signal.
    constexpr std::size_t MOST_TYPED_AHEAD = 256;
    if (!terminal_.active()) return false;
    while (typed_.size() < MOST_TYPED_AHEAD) {
        pollfd p{in_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
        std::uint8_t b = 0;
        if (::read(in_fd_, &b, 1) != 1) break;
        typed_.push_back(b);
    }
    for (std::uint8_t b : typed_) {
        if (b == CTRL_C) return true;
    }
    return false;
}

std::optional<std::uint8_t> KeyboardIn::read_byte(int timeout_ms) {
    if (!typed_.empty()) {
        const std::uint8_t b = typed_.front();
        typed_.pop_front();
        return b;
    }
    if (ended_) return std::nullopt;
    if (timeout_ms >= 0) {
        pollfd p{in_fd_, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
    }
    std::uint8_t b = 0;
    ssize_t n;
    do {
        n = ::read(in_fd_, &b, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) {
        ended_ = true;
        return std::nullopt;
    }
    return b;
}

std::optional<std::uint8_t> KeyboardIn::next_from_terminal() {
    terminal_.enter();
    for (;;) {
        const std::optional<std::uint8_t> b = read_byte(-1);
        if (!b) return std::nullopt;
        if (*b >= 0x80) {
            // The terminal sends characters in UTF-8, as it is shown them;
            // the program gets them in code page 437, one key each, and a
            // character that code page lacks is dropped.
            std::string character(1, static_cast<char>(*b));
            while (character.size() < utf8_length(*b)) {
                const std::optional<std::uint8_t> more = read_byte(ESCAPE_WAIT_MS);
                if (!more) break;
                if (!utf8_continues(*more)) {
                    typed_.push_front(*more);  // the next key, not part of this one
                    break;
                }
                character += static_cast<char>(*more);
            }
            if (ended_) return std::nullopt;
            if (const std::optional<std::uint8_t> key = cp437_of_utf8(character)) return key;
            continue;
        }
        if (*b != ESCAPE) return plain_key(*b);

        std::string sequence;
        while (sequence.size() < LONGEST_SEQUENCE && sequence_state(sequence) == SequenceState::Incomplete) {
            const std::optional<std::uint8_t> more = read_byte(ESCAPE_WAIT_MS);
            if (!more) break;
            sequence += static_cast<char>(*more);
        }
        if (ended_) return std::nullopt;
        if (sequence.empty()) return ESCAPE;
        if (const std::optional<std::uint8_t> scan = scan_code_of(sequence)) {
            if (*scan == SCAN_CTRL_F4 && disk_change_) {
                disk_change_();
                continue;
            }
            pending_.push_back(*scan);
            return 0;
        }
        if (sequence[0] != '[' && sequence[0] != 'O') {
            // Esc and then a key typed at once (or Alt with it): both count.
            const std::optional<std::uint8_t> second = plain_key(static_cast<std::uint8_t>(sequence[0]));
            if (!second) return std::nullopt;
            pending_.push_back(*second);
            return ESCAPE;
        }
        // A sequence of a key the PC keyboard does not have: dropped.
    }
}

std::optional<std::uint8_t> KeyboardIn::next_from_stream() {
    for (;;) {
        const std::optional<std::uint8_t> b = read_byte(-1);
        if (!b) return std::nullopt;
        const bool after_cr = after_cr_;
        after_cr_ = *b == '\r';
        if (*b == '\n') {
            if (after_cr) continue;  // CR LF is one Enter
            return ENTER;
        }
        return b;
    }
}

}  // namespace dos::host
