#include "dos/host/drives/drive_map.h"

#include <algorithm>

#include "dos/ascii_case.h"
#include "dos/host/drives/image_disk.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/process.h"
#include "dos/host/platform/utf8_path.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// What a path that leads nowhere was meant to be, as far as its name tells.
std::string kind_named(std::string_view given) {
    // A separator at the end: '/', and on Windows '\\' as well.
    const fs::path path = host::platform::path_from_utf8(given);
    if (!path.has_filename()) return "folder";
    std::string extension = host::platform::utf8_of(path.extension());
    for (char& c : extension) c = ascii_upper(c);
    for (const char* image : {".IMG", ".IMA", ".DSK", ".VFD", ".FLP"}) {
        if (extension == image) return "image";
    }
    return "file or folder";
}

}  // namespace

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
        const char letter = ascii_upper(entry[0]);
        if (letter < 'A' || letter > 'Z') {
            return {std::nullopt, "entry \"" + shown + "\" does not start with a drive letter A to Z"};
        }
        for (const MappedDrive& d : map) {
            if (d.letter == letter)
                return {std::nullopt, std::string("drive ") + letter + ": is mapped twice"};
        }
        const std::string drive = std::string("drive ") + letter + ": ";
        std::vector<fs::path> disks;
        const std::string_view list = entry.substr(2);
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            const std::string_view given = list.substr(at, comma - at);
            at = comma + 1;
            if (given.empty()) return {std::nullopt, drive + "an empty path in its list of disks"};
            fs::path disk = host::platform::path_from_utf8(given);
            if (disk.is_relative()) disk = working_dir / disk;
            const std::optional<fs::path> canonical = host::platform::canonical(disk);
            const std::string quoted = "\"" + host::platform::utf8_of(disk) + "\"";
            if (!canonical)
                return {std::nullopt, drive + kind_named(given) + " " + quoted + " does not exist"};
            const std::optional<host::platform::Status> st = host::platform::status(*canonical);
            if (!st || st->kind != host::platform::Kind::Directory) {
                const std::string why = host::image_problem(*canonical);
                if (!why.empty()) {
                    return {std::nullopt,
                            drive + quoted + " is not a folder or a FAT disk image (" + why + ")"};
                }
            }
            disks.push_back(*canonical);
        }
        map.push_back({letter, disks.front(), false, disks});
    }
    if (map.empty()) return {std::nullopt, "no drive is mapped"};
    return {std::move(map), {}};
}

DriveMapResult drive_map_from_environment(const fs::path& working_dir) {
    const std::optional<std::string> text = host::platform::environment_variable("DOSDRIVES");
    return parse_drive_map(text ? std::string_view(*text) : std::string_view("C=."), working_dir);
}

}  // namespace dos
