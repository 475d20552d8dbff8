// Runs a helper program (the checker's build mode, mtools) to its end and
// collects what it printed, so that a failure can be shown in full.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mkdisks {

struct ProgramRun {
    int status;          // exit status, or 128 + the signal that ended it
    std::string output;  // standard output and standard error, interleaved
};

// Settings added to (or replacing those of) mkdisks' own environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// A program named without a slash is looked for in PATH; throws Error when
// it cannot be found or started.
ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& working_dir, const EnvironmentChanges& changes);

// The program's path, or empty when PATH has no such program.
std::filesystem::path find_program(const std::string& name);

}  // namespace mkdisks
