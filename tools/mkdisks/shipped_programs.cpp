#include "tools/mkdisks/shipped_programs.h"

#include "dos/host/platform/paths.h"
#include "dos/host/platform/process.h"
#include "tools/mkdisks/disk_set.h"

namespace mkdisks {

namespace fs = std::filesystem;

ShippedPrograms find_shipped_programs(const fs::path& own_executable, const fs::path& installed_dir,
                                      const ShippedPrograms& built) {
    if (own_executable.empty()) return built;
    const fs::path dir = own_executable.parent_path() / installed_dir;
    ShippedPrograms installed{dir / INSTALL_NAME, dir / CHECKER_NAME};
    std::error_code ignored;
    if (fs::is_regular_file(installed.install, ignored) && fs::is_regular_file(installed.checker, ignored)) {
        return {installed.install.lexically_normal(), installed.checker.lexically_normal()};
    }
    return built;
}

fs::path running_executable() {
    std::string why;
    const std::optional<fs::path> cwd = dos::host::platform::working_directory(why);
    const std::optional<fs::path> self = dos::host::platform::executable_path("", cwd.value_or(fs::path()));
    if (!self) return {};
    const std::optional<fs::path> real = dos::host::platform::canonical(*self);
    return real.value_or(fs::path());
}

}  // namespace mkdisks
