#include "tools/output/no_replace_rename.h"

#include <cerrno>

#include "tools/system/system_calls.h"

namespace kt_output {

int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int error = kt_system::rename_no_replace(from, to);
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without the flag: a check just before is the best there is.
    if (kt_system::facts(to, false)) return EEXIST;
    return kt_system::rename_replacing(from, to);
}

}  // namespace kt_output
