#include "dos/host/drives/program_file_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "dos/host/drives/dos_name.h"
#include "dos/host/drives/drive_table.h"
#include "dos/host/files/host_file.h"
#include "dos/host/files/write_protect.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

std::string stem_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// What stat says of a host path: nothing there, a folder, or a file.
enum class HostKind { None, Folder, File };

HostKind kind_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return HostKind::None;
    return S_ISDIR(st.st_mode) ? HostKind::Folder : HostKind::File;
}

}  // namespace

ProgramFileDisk::ProgramFileDisk(std::unique_ptr<Disk> below, Dirs dir, const fs::path& program)
    : below_(std::move(below)), dir_(std::move(dir)), program_(program) {
    const std::string name = program_.filename().string();
    const ComponentName read = read_component(name, false);
    // A host name DOS cannot read is never asked for.
    if (read.kind != NameKind::Name) return;
    dos_name_ = fit_83(read.text);
    dos_stem_ = stem_of(dos_name_);
    host_stem_ = stem_of(name);
}

std::optional<fs::path> ProgramFileDisk::program_file(const Dirs& dirs, const std::string& name) const {
    if (dos_name_.empty() || dirs.size() != dir_.size()) return std::nullopt;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (fit_83(dirs[i]) != dir_[i]) return std::nullopt;
    }
    if (name == dos_name_) return program_;
    if (stem_of(name) != dos_stem_ || name.size() <= dos_stem_.size()) return std::nullopt;
    return program_.parent_path() / (host_stem_ + name.substr(dos_stem_.size()));
}

bool ProgramFileDisk::protected_at(const fs::path& path) const {
    return below_->write_protected() || on_read_only_mount(path);
}

Lookup ProgramFileDisk::find(const Dirs& dirs, const std::string& name) {
    const std::optional<fs::path> file = program_file(dirs, name);
    if (!file) return below_->find(dirs, name);
    const HostKind kind = kind_of(*file);
    const std::uint8_t attributes = kind == HostKind::Folder ? std::uint8_t{ATTR_DIRECTORY} : std::uint8_t{0};
    return {0, kind != HostKind::None, attributes};
}

std::uint16_t ProgramFileDisk::make_dir(const Dirs& dirs, const std::string& name) {
    return program_file(dirs, name) ? std::uint16_t{ERROR_ACCESS_DENIED} : below_->make_dir(dirs, name);
}

Opened ProgramFileDisk::create(const Dirs& dirs, const std::string& name, std::uint8_t attributes,
                               bool exclusive, const FileTable& files) {
    const std::optional<fs::path> file = program_file(dirs, name);
    // 5Ah makes its fresh name in the drive's own folder.
    if (!file || exclusive) return below_->create(dirs, name, attributes, exclusive, files);
    return create_host_file(*file, kind_of(*file) != HostKind::None, attributes, files, protected_at(*file));
}

Opened ProgramFileDisk::open(const Dirs& dirs, const std::string& name, std::uint8_t access) {
    const std::optional<fs::path> file = program_file(dirs, name);
    if (!file) return below_->open(dirs, name, access);
    switch (kind_of(*file)) {
        case HostKind::None:
            return {ERROR_FILE_NOT_FOUND, {}};
        case HostKind::Folder:
            return {ERROR_ACCESS_DENIED, {}};
        case HostKind::File:
            break;
    }
    return open_host_file(*file, access, protected_at(*file));
}

std::uint16_t ProgramFileDisk::remove(const Dirs& dirs, const std::string& name) {
    const std::optional<fs::path> file = program_file(dirs, name);
    if (!file) return below_->remove(dirs, name);
    const HostKind kind = kind_of(*file);
    if (kind == HostKind::None) return ERROR_FILE_NOT_FOUND;
    if (kind == HostKind::Folder || host_read_only(*file)) return ERROR_ACCESS_DENIED;
    if (protected_at(*file)) return ERROR_FAIL_ON_INT24;
    return ::unlink(file->c_str()) == 0 ? std::uint16_t{0} : error_of_errno(errno);
}

std::uint16_t ProgramFileDisk::rename(const Dirs& from_dirs, const std::string& from_name,
                                      const Dirs& to_dirs, const std::string& to_name) {
    if (!program_file(from_dirs, from_name) && !program_file(to_dirs, to_name)) {
        return below_->rename(from_dirs, from_name, to_dirs, to_name);
    }
    // The program's file lies on the host, and so must the other name: a
    // folder disk's file.
    const std::optional<fs::path> source = host_file(from_dirs, from_name);
    if (!source || kind_of(*source) == HostKind::None) return ERROR_FILE_NOT_FOUND;
    const std::optional<fs::path> target = host_file(to_dirs, to_name);
    if (!target) return ERROR_ACCESS_DENIED;
    return rename_host_file(*source, *target, protected_at(*source));
}

std::optional<fs::path> ProgramFileDisk::host_file(const Dirs& dirs, const std::string& name) {
    if (std::optional<fs::path> file = program_file(dirs, name)) return file;
    return below_->host_file(dirs, name);
}

void place_program_file(DriveTable& drives, const fs::path& program) {
    Drive* d = drives.drive(drives.current());
    if (d == nullptr) return;
    const Dirs dir = d->current_dirs();
    for (std::unique_ptr<Disk>& disk : d->disks) {
        disk = std::make_unique<ProgramFileDisk>(std::move(disk), dir, program);
    }
}

}  // namespace dos::host
