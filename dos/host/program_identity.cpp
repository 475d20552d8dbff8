#include "dos/host/program_identity.h"

#include "dos/ascii_case.h"
#include "dos/host/dos_path.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = ascii_upper(c);
    return text;
}

std::string stem_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string dos_path_text(int drive, const std::vector<std::string>& components) {
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + join_components(components);
}

}  // namespace

ProgramIdentity::ProgramIdentity(const fs::path& exe, const DriveTable& drives) {
    std::error_code ec;
    host_path_ = fs::weakly_canonical(exe, ec);
    if (ec) host_path_ = exe;

    if (std::optional<DosLocation> where = drives.locate(host_path_)) {
        in_drive_ = true;
        dos_path_ = dos_path_text(where->drive, where->components);
        return;
    }
    drive_ = drives.current();
    if (const Drive* d = drives.drive(drive_)) {
        for (std::string_view part = d->current_dir; !part.empty();) {
            const std::size_t sep = part.find('\\');
            dir_.emplace_back(part.substr(0, sep));
            part = sep == std::string_view::npos ? std::string_view{} : part.substr(sep + 1);
        }
    }
    const std::string name = host_path_.filename().string();
    host_stem_ = stem_of(name);
    dos_stem_ = upper(host_stem_);
    std::vector<std::string> components = dir_;
    components.push_back(upper(name));
    dos_path_ = dos_path_text(drive_, components);
}

std::optional<fs::path> ProgramIdentity::host_file_of(int drive,
                                                      const std::vector<std::string>& components) const {
    if (in_drive_ || drive != drive_ || components.size() != dir_.size() + 1) return std::nullopt;
    for (std::size_t i = 0; i < dir_.size(); ++i) {
        if (components[i] != dir_[i]) return std::nullopt;
    }
    const std::string& name = components.back();
    if (name == upper(host_path_.filename().string())) return host_path_;
    if (stem_of(name) != dos_stem_ || name.size() <= dos_stem_.size()) return std::nullopt;
    return host_path_.parent_path() / (host_stem_ + name.substr(dos_stem_.size()));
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
