#include "dos/host/platform/windows/file_status.h"

#include <string>

#include "dos/host/platform/windows/errors.h"
#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform::windows {

namespace {

// FILETIME counts 100 ns from 1601-01-01; the layer counts seconds from 1970.
constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::int64_t SECONDS_1601_TO_1970 = 11'644'473'600;

std::int64_t unix_seconds(const FILETIME& t) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    return ticks / TICKS_PER_SECOND - SECONDS_1601_TO_1970;
}

}  // namespace

std::optional<Status> status_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    const DWORD attributes = info.dwFileAttributes;
    Kind kind = Kind::File;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) kind = Kind::Directory;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            tag.ReparseTag == IO_REPARSE_TAG_SYMLINK) {
            kind = Kind::Link;
        }
    }
    if (kind == Kind::File && ::GetFileType(handle) != FILE_TYPE_DISK) kind = Kind::Other;
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The bits a POSIX host would show: everyone may read, the owner write
    // unless the file is read-only.
    std::uint32_t permissions = read_only ? 0444 : 0666;
    if (kind == Kind::Directory) permissions |= 0111;
    return Status{
        kind,
        kind == Kind::File ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 0,
        unix_seconds(info.ftLastWriteTime),
        read_only,
        FileId{info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        permissions};
}

std::string reason_of(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words =
        n != 0 && text != nullptr ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text != nullptr) ::LocalFree(text);
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' || words.back() == L' ')) {
        words.pop_back();
    }
    return utf8_of_wide(words);
}

}  // namespace dos::host::platform::windows
