#include "dos/host/platform/process.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include "dos/host/platform/posix/executable_path.h"

namespace dos::host::platform {

namespace fs = std::filesystem;

std::vector<std::string> arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::optional<fs::path> executable_path(std::string_view argv0, const fs::path& working_dir) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe;
    const std::optional<std::string> path_variable = environment_variable("PATH");
    return posix::executable_from_argv0(argv0, working_dir, path_variable.value_or(""));
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<LocalTime> local_time(std::int64_t seconds_since_epoch) {
    const std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::nullopt;
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint32_t unique_seed() {
    return static_cast<std::uint32_t>(::getpid()) * 2654435761u ^ static_cast<std::uint32_t>(::time(nullptr));
}

unsigned processors_available() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return processors < 1 ? 1u : static_cast<unsigned>(processors);
}

}  // namespace dos::host::platform
