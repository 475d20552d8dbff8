#include "tools/output/link_target.h"

#include <sys/stat.h>

#include <cstdlib>

namespace kt_output {

std::filesystem::path link_target(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::filesystem::path result(real);
    std::free(real);
    return result;
}

}  // namespace kt_output
