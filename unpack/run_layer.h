// The run layer: run-length commands over the bytes the pair layer hands on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/output_window.h"

namespace unpack {

enum class RunState : std::uint8_t {
    COMMAND,
    LITERAL_LENGTH,
    LITERAL,
    REPEAT_LENGTH,
    REPEAT_VALUE,
    IGNORE,
};

// A command that moves the pair layer: 0x80 (new block) or 0x00 (end).
enum class RunSignal : std::uint8_t { NONE, NEW_BLOCK, STOP };

// What a command byte starts: the state it leads to, the count that state
// begins with, and what it asks of the pair layer. The one decode of the
// commands, for the run layer and for korpack's length count.
struct RunCommand {
    RunState state;
    std::uint16_t n;
    RunSignal signal;
};

[[nodiscard]] constexpr RunCommand run_command(std::uint8_t y) {
    if (y == 0x00) return {RunState::IGNORE, 0, RunSignal::STOP};
    if (y < 0x40) return {RunState::LITERAL, y, RunSignal::NONE};
    if (y < 0x80)
        return {RunState::LITERAL_LENGTH, static_cast<std::uint16_t>((y - 0x40) << 8), RunSignal::NONE};
    if (y == 0x80) return {RunState::COMMAND, 0, RunSignal::NEW_BLOCK};
    if (y < 0xC0) return {RunState::REPEAT_VALUE, static_cast<std::uint16_t>(y - 0x80), RunSignal::NONE};
    return {RunState::REPEAT_LENGTH, static_cast<std::uint16_t>((y - 0xC0) << 8), RunSignal::NONE};
}

// The run layer's whole state, for a fast path that runs the commands in
// a loop of its own and hands the state back when it stops.
struct RunRegisters {
    RunState state;
    std::uint16_t n;
    std::uint32_t idle_commands;
};

class RunLayer {
  public:
    // Decodes bytes until they are used up or a command signals the pair
    // layer; returns how many were taken. In IGNORE everything is taken.
    std::size_t take(ConstBuffer bytes, OutputWindow& out, RunSignal& signal);
    // The same over bytes and an output of a fast path's own: anything
    // with size(), operator[] and subspan(), and an output with put() of
    // such a subspan and fill(value, count).
    // Inlined where it is used: each caller has its own.
    template <typename Bytes, typename Output>
    [[gnu::always_inline]] std::size_t take_from(Bytes bytes, Output& out, RunSignal& signal);

    [[nodiscard]] RunState state() const { return state_; }

    // The bytes still due in a literal run (0 outside one), for a caller
    // that copies literal bytes itself.
    [[nodiscard]] std::uint16_t literal_left() const { return state_ == RunState::LITERAL ? n_ : 0; }
    void set_literal_left(std::uint16_t left) {
        n_ = left;
        if (left == 0) state_ = RunState::COMMAND;
    }

    [[nodiscard]] RunRegisters registers() const { return {state_, n_, idle_commands_}; }
    void set_registers(const RunRegisters& registers) {
        state_ = registers.state;
        n_ = registers.n;
        idle_commands_ = registers.idle_commands;
    }

    // Commands so far that output nothing (a block break, a run of length
    // 0); it wraps, so callers look at differences.
    [[nodiscard]] std::uint32_t idle_commands() const { return idle_commands_; }

  private:
    RunState state_ = RunState::COMMAND;
    std::uint16_t n_ = 0;
    std::uint32_t idle_commands_ = 0;
};

template <typename Bytes, typename Output>
inline std::size_t RunLayer::take_from(Bytes bytes, Output& out, RunSignal& signal) {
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
