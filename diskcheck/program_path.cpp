#include "diskcheck/program_path.h"

#include <cstddef>

namespace diskcheck {

bool program_path(std::span<const std::uint8_t> environment, PathBuffer& path) {
    path.truncate(0);
    std::size_t i = 0;
    // The strings end at an empty one.
    while (i < environment.size() && environment[i] != 0) {
        while (i < environment.size() && environment[i] != 0) {
            ++i;
        }
        ++i;
    }
    // The empty string, then the 16-bit string count.
    i += 1 + 2;
    bool terminated = false;
    for (; i < environment.size(); ++i) {
        if (environment[i] == 0) {
            terminated = true;
            break;
        }
        if (!path.append(static_cast<char>(environment[i])) || path.size() > MAX_PATH_CHARS) {
            path.truncate(0);
            return false;
        }
    }
    if (!terminated || path.size() == 0) {
        path.truncate(0);
        return false;
    }
    return true;
}

}  // namespace diskcheck
