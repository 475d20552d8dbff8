#include "unpack/run_layer.h"

namespace unpack {

std::size_t RunLayer::take(ConstBuffer bytes, OutputWindow& out, RunSignal& signal) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        switch (state_) {
            case RunState::COMMAND: {
                const RunCommand command = run_command(bytes[i++]);
                state_ = command.state;
                n_ = command.n;
                if (command.signal != RunSignal::NONE) {
                    // A block break outputs nothing.
                    if (command.signal == RunSignal::NEW_BLOCK) ++idle_commands_;
                    signal = command.signal;
                    return i;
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
