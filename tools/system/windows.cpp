// The tools' system calls on Windows, through the wide-character API, each
// failure as the errno value POSIX gives for it.
#include <windows.h>

#include <cerrno>
#include <string>

#include "dos/host/platform/windows/wide_text.h"
#include "tools/system/system_calls.h"

namespace kt_system {

namespace fs = std::filesystem;

using dos::host::platform::windows::api_path;
using dos::host::platform::windows::utf8_of_wide;

namespace {

HANDLE handle_of(Handle h) { return reinterpret_cast<HANDLE>(h); }

int errno_of(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return ENOSYS;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        default:
            return EIO;
    }
}

int last_errno() { return errno_of(::GetLastError()); }

int result(BOOL ok) { return ok ? 0 : last_errno(); }

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_handle(const fs::path& path, DWORD access, DWORD creation, DWORD flags) {
    return ::CreateFileW(api_path(path).c_str(), access, SHARE_ALL, nullptr, creation, flags, nullptr);
}

int opened(HANDLE h, Handle& handle) {
    if (h == INVALID_HANDLE_VALUE) return last_errno();
    handle = reinterpret_cast<Handle>(h);
    return 0;
}

FILETIME file_time(std::int64_t seconds) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11'644'473'600LL) * 10'000'000ULL;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

std::optional<Facts> facts(const fs::path& path, bool follow_links, int* error) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE h = open_handle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(h, &info)) {
        if (error != nullptr) *error = last_errno();
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        return std::nullopt;
    }
    Type type = Type::FILE;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) type = Type::FOLDER;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !follow_links) type = Type::LINK;
    if (type == Type::FILE && ::GetFileType(h) != FILE_TYPE_DISK) type = Type::OTHER;
    ::CloseHandle(h);
    std::uint32_t mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    if (type == Type::FOLDER) mode |= 0111;
    return Facts{type, mode, info.dwVolumeSerialNumber,
                 (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

fs::path link_target(const fs::path& path) {
    const std::optional<Facts> own = facts(path, false);
    if (!own || own->type != Type::LINK) return path;
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

int open_existing_for_writing(const fs::path& path, Handle& handle) {
    return opened(open_handle(path, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, 0), handle);
}

int create_new(const fs::path& path, Handle& handle) {
    return opened(open_handle(path, GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL),
                  handle);
}

int open_for_reading(const fs::path& path, Handle& handle) {
    return opened(open_handle(path, GENERIC_READ, OPEN_EXISTING, 0), handle);
}

Handle open_null_input() {
    Handle h = NO_HANDLE;
    open_for_reading(L"NUL", h);
    return h;
}

int write_all(Handle handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!::WriteFile(handle_of(handle), bytes.data() + done, want, &n, nullptr)) return last_errno();
        if (n == 0) return EIO;
        done += n;
    }
    return 0;
}

long read_some(Handle handle, std::span<std::uint8_t> bytes, int& error) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::ReadFile(handle_of(handle), bytes.data(), want, &n, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return 0;
        error = last_errno();
        return -1;
    }
    return static_cast<long>(n);
}

int set_mode(Handle handle, std::uint32_t mode) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle_of(handle), FileBasicInfo, &basic, sizeof basic))
        return last_errno();
    // The owner's write bit is the one with a Windows counterpart.
    if ((mode & 0200) != 0) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    } else {
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return result(::SetFileInformationByHandle(handle_of(handle), FileBasicInfo, &basic, sizeof basic));
}

int set_mode(const fs::path& path, std::uint32_t mode) {
    const std::wstring name = api_path(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_errno();
    const DWORD wanted = (mode & 0200) != 0 ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                            : attributes | FILE_ATTRIBUTE_READONLY;
    return wanted == attributes ? 0 : result(::SetFileAttributesW(name.c_str(), wanted));
}

int set_time(Handle handle, std::int64_t seconds) {
    const FILETIME t = file_time(seconds);
    return result(::SetFileTime(handle_of(handle), nullptr, &t, &t));
}

int set_time(const fs::path& path, std::int64_t seconds) {
    const HANDLE h = open_handle(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) return last_errno();
    const int error = set_time(reinterpret_cast<Handle>(h), seconds);
    ::CloseHandle(h);
    return error;
}

int sync(Handle handle) { return result(::FlushFileBuffers(handle_of(handle))); }

int sync_folder(const fs::path&) {
    // A folder's entries are the file system's to keep: MoveFileExW's
    // write-through stands for the sync.
    return 0;
}

int close(Handle handle) { return result(::CloseHandle(handle_of(handle))); }

void start_writeback(Handle, std::uint64_t, std::uint64_t) {}

bool writes_back_early() { return false; }

int rename_replacing(const fs::path& from, const fs::path& to) {
    return result(::MoveFileExW(api_path(from).c_str(), api_path(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name taken.
    return result(::MoveFileExW(api_path(from).c_str(), api_path(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

int exchange(const fs::path&, const fs::path&) { return ENOSYS; }

int hard_link(const fs::path& existing, const fs::path& name) {
    return result(::CreateHardLinkW(api_path(name).c_str(), api_path(existing).c_str(), nullptr));
}

int remove_file(const fs::path& path) { return result(::DeleteFileW(api_path(path).c_str())); }

int remove_folder(const fs::path& path) { return result(::RemoveDirectoryW(api_path(path).c_str())); }

int make_folder(const fs::path& path) { return result(::CreateDirectoryW(api_path(path).c_str(), nullptr)); }

int names_in(const fs::path& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAW found{};
    const HANDLE h = ::FindFirstFileExW(api_path(folder / L"*").c_str(), FindExInfoBasic, &found,
                                        FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return last_errno();
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(utf8_of_wide(name));
    } while (::FindNextFileW(h, &found));
    const DWORD end = ::GetLastError();
    ::FindClose(h);
    return end == ERROR_NO_MORE_FILES ? 0 : errno_of(end);
}

std::size_t name_limit(const fs::path&) {
    // 255 UTF-16 units; as many bytes of UTF-8 never hold more.
    return 255;
}

unsigned long process_id() { return ::GetCurrentProcessId(); }

fs::path make_scratch_folder(const std::string& stem) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return {};
    const unsigned long seed = ::GetCurrentProcessId() ^ ::GetTickCount();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / (stem + "-" + std::to_string(seed) + "-" + std::to_string(attempt));
        if (::CreateDirectoryW(api_path(folder).c_str(), nullptr)) return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

Handle standard_handle(int number) {
    const DWORD which = number == 0 ? STD_INPUT_HANDLE : number == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    return reinterpret_cast<Handle>(::GetStdHandle(which));
}

bool is_terminal(Handle handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle_of(handle), &mode) != 0;
}

int terminal_columns(Handle handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handle_of(handle), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace kt_system
