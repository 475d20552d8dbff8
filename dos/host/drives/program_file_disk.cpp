#include "dos/host/drives/program_file_disk.h"

#include <string_view>

#include "dos/host/drives/dos_name.h"
#include "dos/host/files/folder_files.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/utf8_path.h"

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
    const std::optional<platform::Status> st = platform::status(path);
    if (!st) return HostKind::None;
    return st->kind == platform::Kind::Directory ? HostKind::Folder : HostKind::File;
}

}  // namespace

ProgramFileDisk::ProgramFileDisk(std::unique_ptr<Disk> below, std::optional<HostTree> below_folder, Dirs dir,
                                 const fs::path& program, std::shared_ptr<OpenHostFiles> open_files)
    : below_(std::move(below)),
      below_folder_(std::move(below_folder)),
      dir_(std::move(dir)),
      program_(program),
      open_files_(std::move(open_files)) {
    const std::string name = platform::utf8_of(program_.filename());
    const ComponentName read = read_component(name, false);
    // A host name DOS cannot read is never asked for.
    if (read.kind != NameKind::Name) return;
    dos_name_ = read.text;
    dos_stem_ = stem_of(dos_name_);
    host_stem_ = stem_of(name);
}

std::optional<fs::path> ProgramFileDisk::program_file(const DosPath& path) const {
    if (dos_name_.empty() || path.dirs != dir_) return std::nullopt;
    const std::string& name = path.name;
    if (name == dos_name_) return program_;
    if (stem_of(name) != dos_stem_ || name.size() <= dos_stem_.size()) return std::nullopt;
    return program_.parent_path() / (host_stem_ + name.substr(dos_stem_.size()));
}

std::optional<fs::path> ProgramFileDisk::host_file(const DosPath& path) const {
    if (std::optional<fs::path> file = program_file(path)) return file;
    if (!below_folder_) return std::nullopt;
    return below_folder_->host_path_of(path.dirs, path.name);
}

bool ProgramFileDisk::protected_at(const fs::path& path) const {
    return below_->write_protected() || platform::on_read_only_volume(path);
}

Lookup ProgramFileDisk::find(const DosPath& path) {
    const std::optional<fs::path> file = program_file(path);
    if (!file) return below_->find(path);
    const HostKind kind = kind_of(*file);
    const std::uint8_t attributes = kind == HostKind::Folder ? std::uint8_t{ATTR_DIRECTORY} : std::uint8_t{0};
    return {0, kind != HostKind::None, attributes};
}

std::uint16_t ProgramFileDisk::make_dir(const DosPath& path) {
    return program_file(path) ? std::uint16_t{ERROR_ACCESS_DENIED} : below_->make_dir(path);
}

Opened ProgramFileDisk::create(const DosPath& path, std::uint8_t attributes, bool exclusive) {
    const std::optional<fs::path> file = program_file(path);
    // 5Ah makes its fresh name in the drive's own folder.
    if (!file || exclusive) return below_->create(path, attributes, exclusive);
    return create_host_file(*file, kind_of(*file) != HostKind::None, attributes, protected_at(*file),
                            open_files_);
}

Opened ProgramFileDisk::open(const DosPath& path, std::uint8_t access) {
    const std::optional<fs::path> file = program_file(path);
    if (!file) return below_->open(path, access);
    switch (kind_of(*file)) {
        case HostKind::None:
            return {ERROR_FILE_NOT_FOUND, {}};
        case HostKind::Folder:
            return {ERROR_ACCESS_DENIED, {}};
        case HostKind::File:
            break;
    }
    return open_host_file(*file, access, protected_at(*file), open_files_);
}

std::uint16_t ProgramFileDisk::remove(const DosPath& path) {
    const std::optional<fs::path> file = program_file(path);
    if (!file) return below_->remove(path);
    const HostKind kind = kind_of(*file);
    if (kind == HostKind::None) return ERROR_FILE_NOT_FOUND;
    if (kind == HostKind::Folder || host_read_only(*file)) return ERROR_ACCESS_DENIED;
    if (protected_at(*file)) return ERROR_FAIL_ON_INT24;
    const platform::Error gone = platform::remove_file(*file);
    return gone == platform::Error::None ? std::uint16_t{0} : dos_error_of(gone);
}

std::uint16_t ProgramFileDisk::rename(const DosPath& from, const DosPath& to) {
    if (!program_file(from) && !program_file(to)) return below_->rename(from, to);
    // The program's file lies on the host, and so must the other name: a
    // folder disk's file.
    const std::optional<fs::path> source = host_file(from);
    if (!source || kind_of(*source) == HostKind::None) return ERROR_FILE_NOT_FOUND;
    const std::optional<fs::path> target = host_file(to);
    if (!target) return ERROR_ACCESS_DENIED;
    return rename_host_file(*source, *target, protected_at(*source));
}

}  // namespace dos::host
