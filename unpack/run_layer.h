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

class RunLayer {
  public:
    // Decodes bytes until they are used up or a command signals the pair
    // layer; returns how many were taken. In IGNORE everything is taken.
    std::size_t take(ConstBuffer bytes, OutputWindow& out, RunSignal& signal);

    [[nodiscard]] RunState state() const { return state_; }

    // The bytes still due in a literal run (0 outside one), for a caller
    // that copies literal bytes itself.
    [[nodiscard]] std::uint16_t literal_left() const { return state_ == RunState::LITERAL ? n_ : 0; }
    void set_literal_left(std::uint16_t left) {
        n_ = left;
        if (left == 0) state_ = RunState::COMMAND;
    }

    // Commands so far that output nothing (a block break, a run of length
    // 0); it wraps, so callers look at differences.
    [[nodiscard]] std::uint32_t idle_commands() const { return idle_commands_; }

  private:
    RunState state_ = RunState::COMMAND;
    std::uint16_t n_ = 0;
    std::uint32_t idle_commands_ = 0;
};

}  // namespace unpack
