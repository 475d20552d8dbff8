#include "dos/host/platform/paths.h"

#include <windows.h>

#include "dos/host/platform/utf8_path.h"
#include "dos/host/platform/windows/errors.h"
#include "dos/host/platform/windows/file_status.h"
#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform {

namespace fs = std::filesystem;
using windows::api_path;
using windows::error_of;

namespace {

Error last_error() { return error_of(::GetLastError()); }

// A handle for asking about a file or a folder, not for its bytes.
HANDLE open_for_status(const fs::path& path, Links links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::Own) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(api_path(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         flags, nullptr);
}

// "\\?\C:\x" as "C:\x", "\\?\UNC\host\share" as "\\host\share".
fs::path without_prefix(std::wstring text) {
    if (text.starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + text.substr(8);
    if (text.starts_with(LR"(\\?\)")) return text.substr(4);
    return text;
}

}  // namespace

std::optional<Status> status(const fs::path& path, Links links) {
    const HANDLE h = open_for_status(path, links);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<Status> st = windows::status_of_handle(h);
    ::CloseHandle(h);
    return st;
}

std::optional<fs::path> canonical(const fs::path& path) {
    const HANDLE h = open_for_status(path, Links::Follow);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, text.data(), static_cast<DWORD>(text.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            // Some file systems (and Wine, past 260 characters) cannot say:
            // the full path then, its links unresolved.
            ::CloseHandle(h);
            std::error_code ec;
            fs::path full = fs::absolute(path, ec);
            if (ec) return std::nullopt;
            return full.lexically_normal();
        }
        if (n < text.size()) {
            text.resize(n);
            break;
        }
        text.resize(n + 1);
    }
    ::CloseHandle(h);
    return without_prefix(std::move(text));
}

fs::path weakly_canonical(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return path;
    // The longest part that exists, made canonical, and the rest as given.
    fs::path head = absolute;
    fs::path tail;
    while (!head.empty()) {
        if (const std::optional<fs::path> found = platform::canonical(head)) {
            return tail.empty() ? *found : (*found / tail).lexically_normal();
        }
        if (head == head.root_path() || !head.has_relative_path()) break;
        tail = tail.empty() ? head.filename() : head.filename() / tail;
        head = head.parent_path();
    }
    return absolute.lexically_normal();
}

std::vector<std::string> list_names(const fs::path& folder) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = api_path(folder / L"*");
    const HANDLE h =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") out.push_back(windows::utf8_of_wide(name));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return out;
}

Error make_directory(const fs::path& path) {
    return ::CreateDirectoryW(api_path(path).c_str(), nullptr) ? Error::None : last_error();
}

Error remove_file(const fs::path& path) {
    return ::DeleteFileW(api_path(path).c_str()) ? Error::None : last_error();
}

Error rename_replacing(const fs::path& from, const fs::path& to) {
    // The file's bytes on the disk first, then the move, written through
    // before it returns: after a crash the name holds the old file or the
    // whole new one.
    constexpr DWORD FLAGS = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const std::wstring source = api_path(from);
    const std::wstring target = api_path(to);
    const HANDLE written =
        ::CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written != INVALID_HANDLE_VALUE) {
        ::FlushFileBuffers(written);
        ::CloseHandle(written);
    }
    if (::MoveFileExW(source.c_str(), target.c_str(), FLAGS)) return Error::None;
    const DWORD refused = ::GetLastError();
    const DWORD kept = ::GetFileAttributesW(target.c_str());
    if (refused != ERROR_ACCESS_DENIED || kept == INVALID_FILE_ATTRIBUTES ||
        (kept & FILE_ATTRIBUTE_READONLY) != 0)
        return error_of(refused);
    // A running program cannot be replaced, but it can be renamed: the old
    // file goes aside first, into the temporary folder where it is on the
    // same volume (so that no walk of the folder meets it), else beside,
    // and is removed once nothing runs it.
    const std::wstring tail = L".old-" + std::to_wstring(::GetCurrentProcessId());
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    std::wstring aside = api_path(temporary / (to.filename().native() + tail));
    if (ec || !::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        aside = target + tail;
        if (!::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return error_of(refused);
    }
    if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD failed = ::GetLastError();
        ::MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return error_of(failed);
    }
    if (!::DeleteFileW(aside.c_str())) ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return Error::None;
}

bool set_permissions(const fs::path& path, std::uint32_t permissions) {
    const std::wstring name = api_path(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Only the owner's write bit has a Windows counterpart: the read-only
    // attribute.
    const DWORD wanted = (permissions & 0200) != 0 ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                                   : attributes | FILE_ATTRIBUTE_READONLY;
    return wanted == attributes || ::SetFileAttributesW(name.c_str(), wanted) != 0;
}

std::optional<Space> free_space(const fs::path& path) {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW(api_path(path).c_str(), &available, &total, nullptr)) return std::nullopt;
    return Space{available.QuadPart, total.QuadPart};
}

bool on_read_only_volume(const fs::path& path) {
    const HANDLE h = open_for_status(path, Links::Follow);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD flags = 0;
    const bool known =
        ::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0;
    ::CloseHandle(h);
    return known && (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace dos::host::platform
