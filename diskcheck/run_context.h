// What both modes work with: the machine, the console, the two stream
// buffers (table file and the file being summed) and where the table lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "diskcheck/console.h"
#include "dos/machine.h"

namespace diskcheck {

// The table file's stream buffer: large enough that one read call feeds
// many thousand bytes to the table reader.
inline constexpr std::size_t TABLE_BUFFER_SIZE = 4096;

struct RunContext {
    dos::Machine& machine;
    Console& console;
    std::span<std::uint8_t> table_buffer;
    std::span<std::uint8_t> file_buffer;
    // File position of the table in the checker's own executable.
    std::int32_t database_offset;
};

// How a mode's run ended; the exit status follows from it.
enum class RunEnd : std::uint8_t { COMPLETED, STOPPED };

}  // namespace diskcheck
