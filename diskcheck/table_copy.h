// A running program's file cannot be written on every system, so build
// mode writes the new table into a copy of the checker and puts the copy
// in the checker's place only once the table is whole.
#pragma once

#include "diskcheck/buffered_stream.h"
#include "dos/machine.h"

namespace diskcheck {

// Creates copy_path in table with all bytes of program_path, the table
// stream left open behind them. On failure the copy is removed again.
[[nodiscard]] bool make_table_copy(dos::Machine& machine, const char* program_path, const char* copy_path,
                                   BufferedStream& table);

// Closes the copy if still open and deletes it; the checker is untouched.
void discard_table_copy(dos::Machine& machine, const char* copy_path, BufferedStream& table);

enum class Replacement : std::uint8_t {
    REPLACED,
    KEPT_OLD,      // the old checker could not be removed; the copy is gone
    LEFT_IN_COPY,  // the old checker is gone and the new one kept its copy name
};

// The closed, complete copy takes the checker's name.
[[nodiscard]] Replacement replace_program(dos::Machine& machine, const char* program_path,
                                          const char* copy_path);

}  // namespace diskcheck
