// A running program's file cannot be written on every system, so build
// mode writes the new table into a copy of the checker and puts the copy
// in the checker's place only once the table is whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checktable/buffered_stream.h"
#include "diskcheck/path_buffer.h"
#include "dos/machine.h"
#include "dos/unique_name.h"

namespace diskcheck {

enum class Replacement : std::uint8_t {
    REPLACED,
    KEPT_OLD,      // the old checker stays in its place; the copy is gone
    LEFT_IN_COPY,  // the old checker stands aside and the new one kept its copy name
};

class TableCopy {
  public:
    // Creates the copy in the checker's directory, under a name that no
    // file there holds (5Ah's, or else the checker's own with an extension
    // no file has), with all bytes of the checker; the table stream is
    // left open behind them. False, with nothing left behind, when the
    // checker cannot be read, is read-only (it could not be replaced at
    // the end) or the copy cannot be made.
    [[nodiscard]] bool make(dos::Machine& machine, const char* program_path, checktable::BufferedStream& table);

    // The copy's full path; empty until make has created it.
    [[nodiscard]] std::string_view path() const;

    // Closes the copy if still open and deletes it; the checker is untouched.
    void discard(dos::Machine& machine, checktable::BufferedStream& table) const;

    // The closed, complete copy takes the checker's name.
    [[nodiscard]] Replacement replace(dos::Machine& machine, const char* program_path);

    // Where the old checker stands after LEFT_IN_COPY.
    [[nodiscard]] std::string_view aside_path() const { return {aside_.data()}; }

  private:
    // The checker's directory and a name 5Ah appends to it.
    static constexpr std::size_t PATH_ROOM = MAX_PATH_CHARS + dos::UNIQUE_NAME_ROOM;

    [[nodiscard]] bool make_as(dos::Machine& machine, std::string_view program, checktable::BufferedStream& table,
                               bool unique);
    // Creates the copy beside the checker: under a name 5Ah makes up, or
    // (not unique) the checker's name with an extension no file holds.
    [[nodiscard]] bool create_beside(std::string_view program, checktable::BufferedStream& table, bool unique,
                                     dos::Machine& machine);
    // A name that no file beside the copy holds, free for a rename.
    [[nodiscard]] bool free_name_beside(dos::Machine& machine, std::array<char, PATH_ROOM>& name) const;

    std::array<char, PATH_ROOM> path_{};
    std::array<char, PATH_ROOM> aside_{};
};

}  // namespace diskcheck
