// What the process is and where it runs: its working directory, its own
// executable, its environment, the time and the processors it has.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host::platform {

// The program's arguments after argument 0, in UTF-8: argv as it came, or
// the host's own wide command line where argv is in a code page.
[[nodiscard]] std::vector<std::string> arguments(int argc, char** argv);

// The working directory, or nothing and the host's reason in why.
[[nodiscard]] std::optional<std::filesystem::path> working_directory(std::string& why);

// The running executable's path, from the host where it can tell, else
// from argument 0 as the shell found it; nothing when neither can.
[[nodiscard]] std::optional<std::filesystem::path> executable_path(std::string_view argv0,
                                                                   const std::filesystem::path& working_dir);

// An environment variable's value (UTF-8), or nothing when it is unset.
[[nodiscard]] std::optional<std::string> environment_variable(const char* name);

// A time stamp in the host's local time.
struct LocalTime {
    int year;    // e.g. 1993
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 60
};
[[nodiscard]] std::optional<LocalTime> local_time(std::int64_t seconds_since_epoch);

// A number that differs between processes and between runs, to start a
// search for a free name from.
[[nodiscard]] std::uint32_t unique_seed();

// The processors this process may run on, at least 1.
[[nodiscard]] unsigned processors_available();

}  // namespace dos::host::platform
