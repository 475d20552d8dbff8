// What mkdisks was asked to do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkdisks {

struct Command {
    enum class Kind { MAKE_SET, DEMO, VERIFY, DAT, HELP, VERSION };
    Kind kind = Kind::HELP;
    std::filesystem::path game_executable;
    std::filesystem::path readme;
    std::filesystem::path data;
    std::filesystem::path out_dir;
    std::filesystem::path install_program;
    std::filesystem::path checker_program;
    bool images = false;
    std::vector<std::filesystem::path> disks;  // verify, dat: folders or images
    bool json = false;
    std::int64_t file_time = 0;  // what every file of the set carries; see file_time.h
    bool hashes = false;         // verify: sizes and hashes in the text
    std::filesystem::path dat;   // verify: the DAT to hold the disks against
};

// The defaults are the programs built beside mkdisks. Options may stand
// anywhere before "--", which makes every word after it an operand.
// Throws UsageError.
Command parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_install,
                           const std::filesystem::path& default_checker);

// Whether the words ask for verify's JSON document, so that even a command
// line that cannot be followed is answered with one.
bool wants_json(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace mkdisks
