// The checker: the whole program as both builds run it and, for the kit's
// tools, its verify and build stages on a machine of the caller's, with
// what verify found of each listed file in the checker's own words. The
// one header of the checker that a tool includes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dos/machine.h"

namespace diskcheck {

inline constexpr std::uint8_t EXIT_COMPLETED = 0;
inline constexpr std::uint8_t EXIT_STOPPED = 1;

// The whole program: picks the mode from the command line, runs it and
// gives the exit status. The table lies at database_offset in the
// program's own file, as the environment block names it.
[[nodiscard]] std::uint8_t run_checker(dos::Machine& machine, std::int32_t database_offset);

// A file's verdict, printed as verdict_text gives it.
enum class Verdict : std::uint8_t { OK, CANT_OPEN, CANT_READ, MISMATCH };
[[nodiscard]] std::string_view verdict_text(Verdict verdict);

// What verify found of one file the table lists.
struct ListedFile {
    std::string_view path;   // as the record holds it
    std::uint16_t expected;  // the record's sum
    std::uint16_t sum;       // the file's, when it could be read; else 0
    Verdict verdict;
};

// Told of each listed file as verify prints its line.
class VerifyListener {
  public:
    virtual void listed(const ListedFile& file) = 0;

  protected:
    VerifyListener() = default;
    ~VerifyListener() = default;
};

// The stages below are the host builds' (the DOS program only runs whole).

// Verify mode over the table at table_offset in the file table_path: the
// banner and every line on the machine's standard output as the program
// prints them, each listed file to listener (when there is one) too. True
// when the run reached its end, as EXIT_COMPLETED says.
bool verify_disk(dos::Machine& machine, const char* table_path, std::int32_t table_offset,
                 VerifyListener* listener);

// Build mode: a table of the current directory tree, labelled label,
// written behind table_offset into the checker at table_path, which takes
// the new copy's place as the program's own build does; files of the
// checker's own name are left out. True when it reached its end.
bool build_disk_table(dos::Machine& machine, const char* table_path, std::int32_t table_offset,
                      std::string_view label);

// One file summed as verify sums a listed one: OK with its sum, or why not
// (CANT_OPEN, CANT_READ).
struct FileSum {
    Verdict verdict;
    std::uint16_t sum;
};
[[nodiscard]] FileSum sum_file(dos::Machine& machine, const char* path);

// Where the table lies in a checker's own file: behind the load image
// that the MZ header of DISKCHEK.EXE declares, or at the position stamped
// into a host build. Not found for any other file, a load image longer
// than the file, or a host build never stamped.
struct TablePosition {
    bool found;
    std::uint32_t offset;
};
[[nodiscard]] TablePosition table_position(std::span<const std::uint8_t> executable);

// The length of a DOS program's load image as its MZ header declares it;
// 0 without an MZ header. It may exceed the file.
[[nodiscard]] std::uint32_t load_image_length(std::span<const std::uint8_t> executable);

}  // namespace diskcheck
