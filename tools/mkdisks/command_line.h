// What mkdisks was asked to do.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mkdisks {

struct Command {
    enum class Kind { MAKE_SET, DEMO, HELP };
    Kind kind = Kind::HELP;
    std::filesystem::path game_executable;
    std::filesystem::path readme;
    std::filesystem::path data;
    std::filesystem::path out_dir;
    std::filesystem::path install_program;
    std::filesystem::path checker_program;
    bool images = false;
};

// The defaults are the programs built beside mkdisks. Throws UsageError.
Command parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_install,
                           const std::filesystem::path& default_checker);

std::string usage_text();

}  // namespace mkdisks
