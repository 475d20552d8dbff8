#include "dos/host/files/folder_files.h"

#include "dos/host/files/host_file.h"
#include "dos/host/platform/paths.h"

namespace dos::host {

namespace fs = std::filesystem;

std::uint16_t dos_error_of(platform::Error e) {
    switch (e) {
        case platform::Error::ReadOnlyFileSystem:
            return ERROR_FAIL_ON_INT24;
        case platform::Error::NotFound:
            return ERROR_FILE_NOT_FOUND;
        case platform::Error::NotADirectory:
            return ERROR_PATH_NOT_FOUND;
        case platform::Error::TooManyOpen:
            return ERROR_TOO_MANY_OPEN_FILES;
        case platform::Error::Exists:
            return ERROR_FILE_EXISTS;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

bool host_read_only(const fs::path& path) {
    const std::optional<platform::Status> st = platform::status(path);
    return st && st->read_only;
}

Opened open_host_file(const fs::path& path, std::uint8_t access, bool write_protected,
                      const std::shared_ptr<OpenHostFiles>& open_files) {
    // The read-only attribute holds for everyone, root included, as in DOS.
    if (access != OPEN_READ && host_read_only(path)) return {ERROR_ACCESS_DENIED, nullptr};
    const bool protect = access != OPEN_READ && write_protected;
    const platform::Access host_access = access == OPEN_READ || protect ? platform::Access::Read
                                         : access == OPEN_WRITE         ? platform::Access::Write
                                                                        : platform::Access::ReadWrite;
    platform::Opened opened = platform::open_file(path, host_access);
    if (opened.error == platform::Error::ReadOnlyFileSystem && !protect && access != OPEN_READ) {
        // A file system that only says so now.
        opened = platform::open_file(path, platform::Access::Read);
        if (opened.error == platform::Error::None) {
            return {0, std::make_unique<HostFile>(std::move(opened.file), true, open_files)};
        }
    }
    if (opened.error != platform::Error::None) return {dos_error_of(opened.error), nullptr};
    return {0, std::make_unique<HostFile>(std::move(opened.file), protect, open_files)};
}

Opened create_host_file(const fs::path& path, bool existing, std::uint8_t attributes, bool write_protected,
                        const std::shared_ptr<OpenHostFiles>& open_files) {
    if (existing) {
        const std::optional<platform::Status> st = platform::status(path);
        if (st && (st->kind == platform::Kind::Directory || st->read_only))
            return {ERROR_ACCESS_DENIED, nullptr};
    }
    if (write_protected) return {ERROR_FAIL_ON_INT24, nullptr};
    platform::Opened made = platform::open_file(
        path, platform::Access::ReadWrite, existing ? platform::Creation::Existing : platform::Creation::New);
    if (made.error == platform::Error::NotFound) return {ERROR_PATH_NOT_FOUND, nullptr};
    if (made.error != platform::Error::None) return {dos_error_of(made.error), nullptr};
    if (existing) {
        // A file open through another handle, under whatever name (a hard
        // link, a symbolic link, a second drive letter), is not cut under
        // its reader: that would destroy the very bytes being copied.
        const std::optional<platform::Status> st = made.file.status();
        if (!st || open_files->holds(st->id) || !made.file.resize(0)) return {ERROR_ACCESS_DENIED, nullptr};
    }
    if ((attributes & ATTR_READ_ONLY) != 0) made.file.make_read_only();
    return {0, std::make_unique<HostFile>(std::move(made.file), false, open_files)};
}

std::uint16_t rename_host_file(const fs::path& source, const fs::path& target, bool write_protected) {
    const std::optional<platform::Status> replaced = platform::status(target);
    if (!replaced) {
        if (write_protected) return ERROR_FAIL_ON_INT24;
        const platform::Error e = platform::rename_replacing(source, target);
        return e == platform::Error::None ? std::uint16_t{0} : dos_error_of(e);
    }
    // DOS refuses to rename onto a file; the copy takes over the permission
    // bits of the file it replaces (the execute bit among them).
    const std::optional<platform::Status> moved = platform::status(source);
    if (!moved) return ERROR_FILE_NOT_FOUND;
    if (moved->id == replaced->id) return 0;
    if (moved->kind == platform::Kind::Directory || replaced->kind == platform::Kind::Directory ||
        replaced->read_only) {
        return ERROR_ACCESS_DENIED;
    }
    if (write_protected) return ERROR_FAIL_ON_INT24;
    if (!platform::set_permissions(source, replaced->permissions)) return ERROR_ACCESS_DENIED;
    if (platform::rename_replacing(source, target) != platform::Error::None) {
        platform::set_permissions(source, moved->permissions);
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace dos::host
