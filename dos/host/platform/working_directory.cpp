// The working directory, as the standard library asks every host for it.
#include <system_error>

#include "dos/host/platform/process.h"

namespace dos::host::platform {

namespace fs = std::filesystem;

std::optional<fs::path> working_directory(std::string& why) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    return cwd;
}

}  // namespace dos::host::platform
