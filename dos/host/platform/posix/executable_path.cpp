#include "dos/host/platform/posix/executable_path.h"

#include <unistd.h>

#include <system_error>

namespace dos::host::platform::posix {

namespace fs = std::filesystem;

std::optional<fs::path> executable_from_argv0(std::string_view argv0, const fs::path& working_dir,
                                              std::string_view path_variable) {
    if (argv0.empty()) return std::nullopt;
    if (argv0.find('/') != std::string_view::npos) return working_dir / fs::path(argv0);
    for (;;) {
        const std::size_t colon = path_variable.find(':');
        const std::string_view folder = path_variable.substr(0, colon);
        // An empty entry is the working directory, as the shell takes it.
        const fs::path candidate = (folder.empty() ? working_dir : working_dir / fs::path(folder)) / argv0;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        path_variable.remove_prefix(colon + 1);
    }
}

}  // namespace dos::host::platform::posix
