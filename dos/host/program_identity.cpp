#include "dos/host/program_identity.h"

#include "dos/ascii_case.h"
#include "dos/host/drives/dos_path.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/utf8_path.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = ascii_upper(c);
    return text;
}

std::string dos_path_text(int drive, const std::vector<std::string>& components) {
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + join_components(components);
}

}  // namespace

ProgramIdentity::ProgramIdentity(const fs::path& exe, const DriveTable& drives) {
    host_path_ = platform::weakly_canonical(exe);

    if (std::optional<DosLocation> where = drives.locate(host_path_)) {
        in_drive_ = true;
        dos_path_ = dos_path_text(where->drive, where->components);
        return;
    }
    const int drive = drives.current();
    const Drive* d = drives.drive(drive);
    std::vector<std::string> components = d != nullptr ? d->current_dirs() : std::vector<std::string>{};
    components.push_back(upper(platform::utf8_of(host_path_.filename())));
    dos_path_ = dos_path_text(drive, components);
}

std::string command_tail_of(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& a : arguments) {
        if (!tail.empty()) tail += ' ';
        if (a.find_first_of(" \t") != std::string::npos) {
            tail += '"' + a + '"';
        } else {
            tail += a;
        }
    }
    if (tail.size() > 126) tail.resize(126);
    return tail;
}

}  // namespace dos::host
