#include "unpack/run_layer.h"

namespace unpack {

std::size_t RunLayer::take(ConstBuffer bytes, OutputWindow& out, RunSignal& signal) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        switch (state_) {
            case RunState::COMMAND: {
                const std::uint8_t y = bytes[i++];
                if (y == 0x00) {
                    state_ = RunState::IGNORE;
                    signal = RunSignal::STOP;
                    return i;
                }
                if (y < 0x40) {
                    n_ = y;
                    state_ = RunState::LITERAL;
                } else if (y < 0x80) {
                    n_ = static_cast<std::uint16_t>((y - 0x40) << 8);
                    state_ = RunState::LITERAL_LENGTH;
                } else if (y == 0x80) {
                    ++idle_commands_;
                    signal = RunSignal::NEW_BLOCK;
                    return i;
                } else if (y < 0xC0) {
                    n_ = static_cast<std::uint16_t>(y - 0x80);
                    state_ = RunState::REPEAT_VALUE;
                } else {
                    n_ = static_cast<std::uint16_t>((y - 0xC0) << 8);
                    state_ = RunState::REPEAT_LENGTH;
                }
                break;
            }
            case RunState::LITERAL_LENGTH:
                n_ = static_cast<std::uint16_t>(n_ + bytes[i++]);
                // A long literal of length 0 has no bytes: back to a command
                // rather than copying 65,536 bytes of whatever follows.
                if (n_ == 0) ++idle_commands_;
                state_ = n_ == 0 ? RunState::COMMAND : RunState::LITERAL;
                break;
            case RunState::LITERAL: {
                const std::size_t due = n_;
                const std::size_t part = due < size - i ? due : size - i;
                out.put(bytes.subspan(i, part));
                i += part;
                n_ = static_cast<std::uint16_t>(n_ - part);
                if (n_ == 0) state_ = RunState::COMMAND;
                break;
            }
            case RunState::REPEAT_LENGTH:
                n_ = static_cast<std::uint16_t>(n_ + bytes[i++]);
                state_ = RunState::REPEAT_VALUE;
                break;
            case RunState::REPEAT_VALUE:
                if (n_ == 0) ++idle_commands_;
                out.fill(bytes[i++], n_);
                state_ = RunState::COMMAND;
                break;
            case RunState::IGNORE:
                return size;
        }
    }
    return i;
}

}  // namespace unpack
