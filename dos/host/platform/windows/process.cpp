#include "dos/host/platform/process.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <ctime>

#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform {

namespace fs = std::filesystem;
using windows::utf8_of_wide;

std::vector<std::string> arguments(int, char**) {
    // argv is in the ANSI code page, which may lack the characters typed:
    // the command line itself is UTF-16.
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return out;
    for (int i = 1; i < count; ++i) out.push_back(utf8_of_wide(wide[i]));
    ::LocalFree(wide);
    return out;
}

std::optional<fs::path> executable_path(std::string_view, const fs::path&) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return std::nullopt;
        if (n < name.size()) {
            name.resize(n);
            return fs::path(name);
        }
        name.resize(name.size() * 2);  // cut short: room for a long path
    }
}

std::optional<std::string> environment_variable(const char* name) {
    const std::wstring wide_name = windows::wide_of(name);
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n =
            ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (n < value.size()) {
            value.resize(n);
            return utf8_of_wide(value);
        }
        value.resize(n);  // n counts the terminating zero here
    }
}

std::optional<LocalTime> local_time(std::int64_t seconds_since_epoch) {
    const __time64_t t = seconds_since_epoch;
    std::tm local{};
    if (::_localtime64_s(&local, &t) != 0) return std::nullopt;
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint32_t unique_seed() {
    return static_cast<std::uint32_t>(::GetCurrentProcessId()) * 2654435761u ^
           static_cast<std::uint32_t>(::time(nullptr));
}

unsigned processors_available() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return 1;
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
}

}  // namespace dos::host::platform
