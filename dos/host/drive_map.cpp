#include "dos/host/drive_map.h"

#include <cstdlib>

#include "dos/host/image_disk.h"

namespace dos {

namespace fs = std::filesystem;

DriveMapResult parse_drive_map(std::string_view text, const fs::path& working_dir) {
    DriveMap map;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;

        const std::string shown(entry);
        if (entry.size() < 3 || entry[1] != '=') {
            return {std::nullopt, "entry \"" + shown + "\" is not of the form X=PATH"};
        }
        char letter = entry[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') {
            return {std::nullopt, "entry \"" + shown + "\" does not start with a drive letter A to Z"};
        }
        for (const MappedDrive& d : map) {
            if (d.letter == letter)
                return {std::nullopt, std::string("drive ") + letter + ": is mapped twice"};
        }
        const std::string drive = std::string("drive ") + letter + ": ";
        std::vector<fs::path> disks;
        for (std::string_view rest = entry.substr(2); !rest.empty() || disks.empty();) {
            const std::size_t comma = rest.find(',');
            fs::path disk(std::string(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            if (disk.empty()) return {std::nullopt, drive + "an empty path in its list of disks"};
            if (disk.is_relative()) disk = working_dir / disk;
            std::error_code ec;
            fs::path canonical = fs::canonical(disk, ec);
            const std::string quoted = "\"" + disk.string() + "\"";
            if (ec) return {std::nullopt, drive + "folder " + quoted + " does not exist"};
            if (!fs::is_directory(canonical, ec)) {
                const std::string why = host::image_problem(canonical);
                if (!why.empty()) {
                    return {std::nullopt,
                            drive + quoted + " is not a folder or a FAT disk image (" + why + ")"};
                }
            }
            disks.push_back(std::move(canonical));
        }
        map.push_back({letter, disks.front(), false, disks});
    }
    if (map.empty()) return {std::nullopt, "no drive is mapped"};
    return {std::move(map), {}};
}

DriveMapResult drive_map_from_environment(const fs::path& working_dir) {
    const char* text = std::getenv("DOSDRIVES");
    return parse_drive_map(text != nullptr ? std::string_view(text) : std::string_view("C=."), working_dir);
}

}  // namespace dos
