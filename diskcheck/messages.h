// Every text the checker prints, in its own words and layout. "%s" marks
// where a name goes; the caller puts the pieces out in order.
#pragma once

#include <string_view>

namespace diskcheck::messages {

inline constexpr std::string_view BANNER =
    "Disk Checksum checker, Korval Thrane install kit V1.00a\n"
    "Korval Thrane distribution team, 1993\n"
    "\n";

// Verify mode.
inline constexpr std::string_view ERROR_OPENING = "Error opening file, ";  // path
inline constexpr std::string_view ERROR_OPENING_END = "\nExiting...\n";
inline constexpr std::string_view NO_CHECKSUMS = "No checksum information present in file...\n";
inline constexpr std::string_view NOTHING_TO_DO = "Nothing to do...\n";
inline constexpr std::string_view TABLE_CUT_SHORT =
    "Checksum information incomplete, the table ends early...\n";
inline constexpr std::string_view CHECKING_FOR = "Checking CheckSums for \"";  // label
inline constexpr std::string_view CHECKING_FOR_END = "\".\n";
inline constexpr std::string_view CHECKING_FILE = "Checking file, ";  // path, "%-32s"
inline constexpr std::string_view VERIFY_CANT_OPEN = "FAIL (Cant Open)";
inline constexpr std::string_view VERIFY_CANT_READ = "FAIL (Cant Read)";
inline constexpr std::string_view VERIFY_MISMATCH = "FAIL (Checksums dont match)";
inline constexpr std::string_view VERIFY_OK = "OK";
inline constexpr std::string_view LINE_END = "\n";

// Build mode.
inline constexpr std::string_view UNABLE_TO_OPEN = "Unable to open file, ";  // path
inline constexpr std::string_view UNABLE_TO_OPEN_END = "...Exiting...";      // no line end
inline constexpr std::string_view BUILDING =
    "\nBuilding Checksums from current directory (and subdirectories)\n";
inline constexpr std::string_view NO_CURRENT_DIR = "Unable to read the current directory...Exiting...\n";
inline constexpr std::string_view PROBLEM_READING = "Problem Reading directory for ";  // path
inline constexpr std::string_view PATH_TOO_LONG_END = " (path too long)";
inline constexpr std::string_view ADDING = "Adding ";  // path, "%-32s"
inline constexpr std::string_view ADD_CANT_OPEN = "FAIL (Can't Open)\n";
inline constexpr std::string_view ADD_CANT_READ = "FAIL (Can't Read)\n";
inline constexpr std::string_view ADD_PATH_TOO_LONG = "FAIL (Path too long)\n";
inline constexpr std::string_view ADD_OK = "OK ($";  // sum, "%4.4X"
inline constexpr std::string_view ADD_OK_END = ")\n";
inline constexpr std::string_view TOO_MANY_FILES =
    "Too many files, a table holds at most 65535...Exiting...\n";
inline constexpr std::string_view UNABLE_TO_WRITE_COUNT = "Unable to write file count record...\n";
inline constexpr std::string_view UNABLE_TO_REPLACE = "Unable to replace file, ";  // path
inline constexpr std::string_view UNABLE_TO_REPLACE_END = "...Exiting...\n";
inline constexpr std::string_view NEW_TABLE_IN = "The new table is in ";                  // copy path
inline constexpr std::string_view OLD_CHECKER_IN = ", the old checker in ";               // its path
inline constexpr std::string_view NEW_TABLE_IN_MIDDLE = ", unable to rename either to ";  // program path
inline constexpr std::string_view NEW_TABLE_IN_END = "...\n";

}  // namespace diskcheck::messages
