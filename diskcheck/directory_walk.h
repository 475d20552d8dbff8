// Build mode's walk: lists a directory tree depth first and appends a
// record to the table for every file that can be summed.
#pragma once

#include <cstdint>
#include <string_view>

#include "checktable/buffered_stream.h"
#include "diskcheck/console.h"
#include "diskcheck/path_buffer.h"
#include "dos/machine.h"

namespace diskcheck {

class DirectoryWalk {
  public:
    // Entries named own_name are skipped at every depth, and the file at
    // copy_path (the table being written) wherever the walk meets it.
    DirectoryWalk(dos::Machine& machine, Console& console, checktable::BufferedStream& table, checktable::BufferedStream& file,
                  std::string_view own_name, std::string_view copy_path);

    // directory ends with a backslash; the walk appends to it while it
    // runs and leaves it as it was given.
    void walk_directory(PathBuffer& directory);

    // Records written so far.
    [[nodiscard]] std::uint16_t count() const { return count_; }
    // The tree has more files than a table can count; nothing more is added.
    [[nodiscard]] bool stopped() const { return stopped_; }

  private:
    void add_file(const PathBuffer& path);
    [[nodiscard]] bool skipped(std::string_view name) const;

    dos::Machine& machine_;
    Console& console_;
    checktable::BufferedStream& table_;
    checktable::BufferedStream& file_;
    std::string_view own_name_;
    std::string_view copy_path_;
    std::uint16_t count_ = 0;
    bool stopped_ = false;
};

}  // namespace diskcheck
