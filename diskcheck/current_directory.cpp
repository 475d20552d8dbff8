#include "diskcheck/current_directory.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "dos/drive_number.h"

namespace diskcheck {

bool current_directory(dos::Machine& machine, PathBuffer& path) {
    path.truncate(0);
    const std::uint8_t drive = machine.current_disk();
    std::array<char, 64> directory{};
    if (drive > 25 || !machine.current_dir(dos::CURRENT_DRIVE, directory).ok()) {
        return false;
    }
    std::size_t length = 0;
    while (length < directory.size() && directory[length] != '\0') {
        ++length;
    }
    if (length == directory.size()) {
        return false;
    }
    const char head[3] = {static_cast<char>('A' + drive), ':', '\\'};
    if (!path.append(std::string_view(head, 3)) || !path.append(std::string_view(directory.data(), length))) {
        path.truncate(0);
        return false;
    }
    if (path.view().back() != '\\' && !path.append('\\')) {
        path.truncate(0);
        return false;
    }
    return true;
}

}  // namespace diskcheck
