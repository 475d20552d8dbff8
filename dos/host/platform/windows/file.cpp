// Files through the wide-character API. A File keeps its own position and
// moves every byte at an explicit offset, so that read_at and write_at
// leave the position alone and several threads may read one file at once,
// as pread does on POSIX.
#include "dos/host/platform/file.h"

#include <windows.h>

#include <limits>

#include "dos/host/platform/windows/errors.h"
#include "dos/host/platform/windows/file_status.h"
#include "dos/host/platform/windows/wide_text.h"

namespace dos::host::platform {

namespace {

struct OpenHandle {
    HANDLE handle;
    std::uint64_t position = 0;
};

// Locks on Windows keep other programs from the bytes they cover; this one
// lies far past any image's end, so it stands for the whole file and bars
// no reader.
constexpr std::uint64_t LOCK_OFFSET = std::uint64_t{1} << 62;

OVERLAPPED at_offset(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// Pieces of at most a gibibyte, each at its own offset.
constexpr std::size_t STEP = std::size_t{1} << 30;

Moved read_from(HANDLE h, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED o = at_offset(offset + done);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, STEP));
        if (!::ReadFile(h, bytes.data() + done, want, &n, &o)) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_HANDLE_EOF || e == ERROR_BROKEN_PIPE) return {done, Error::None};
            return {done, windows::error_of(e)};
        }
        if (n == 0) return {done, Error::None};
        done += n;
    }
    return {done, Error::None};
}

Moved write_to(HANDLE h, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED o = at_offset(offset + done);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, STEP));
        if (!::WriteFile(h, bytes.data() + done, want, &n, &o))
            return {done, windows::error_of(::GetLastError())};
        if (n == 0) return {done, Error::NoSpace};
        done += n;
    }
    return {done, Error::None};
}

}  // namespace

struct FileAccess {
    static OpenHandle* of(const File& f) { return reinterpret_cast<OpenHandle*>(f.native_); }
    static void set(File& f, OpenHandle* h) { f.native_ = reinterpret_cast<std::intptr_t>(h); }
    static void close(File& f) {
        if (OpenHandle* h = of(f)) {
            ::CloseHandle(h->handle);
            delete h;
        }
        f.native_ = -1;
    }
};

namespace windows {
HANDLE handle_of(const File& f) { return FileAccess::of(f)->handle; }
}  // namespace windows

File::~File() {
    if (is_open()) FileAccess::close(*this);
}

File::File(File&& other) noexcept : native_(other.native_) { other.native_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) FileAccess::close(*this);
        native_ = other.native_;
        other.native_ = -1;
    }
    return *this;
}

bool File::is_open() const { return native_ != -1; }

Moved File::read(std::span<std::uint8_t> bytes) {
    OpenHandle* h = FileAccess::of(*this);
    const Moved m = read_from(h->handle, h->position, bytes);
    h->position += m.count;
    return m;
}

Moved File::write(std::span<const std::uint8_t> bytes) {
    OpenHandle* h = FileAccess::of(*this);
    const Moved m = write_to(h->handle, h->position, bytes);
    h->position += m.count;
    return m;
}

Moved File::read_at(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    return read_from(FileAccess::of(*this)->handle, offset, bytes);
}

Moved File::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return write_to(FileAccess::of(*this)->handle, offset, bytes);
}

std::optional<std::uint64_t> File::position() { return FileAccess::of(*this)->position; }

bool File::set_position(std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    FileAccess::of(*this)->position = position;
    return true;
}

bool File::resize(std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(FileAccess::of(*this)->handle, FileEndOfFileInfo, &end, sizeof end) !=
           0;
}

std::optional<Status> File::status() const {
    return windows::status_of_handle(FileAccess::of(*this)->handle);
}

bool File::make_read_only() {
    const HANDLE h = FileAccess::of(*this)->handle;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != 0;
}

Lock File::lock_for_writing() {
    OVERLAPPED o = at_offset(LOCK_OFFSET);
    if (::LockFileEx(FileAccess::of(*this)->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                     0, &o)) {
        return Lock::Taken;
    }
    const DWORD e = ::GetLastError();
    return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? Lock::HeldElsewhere : Lock::Refused;
}

bool File::close() {
    if (!is_open()) return false;
    OpenHandle* h = FileAccess::of(*this);
    native_ = -1;
    const bool closed = ::CloseHandle(h->handle) != 0;
    delete h;
    return closed;
}

Opened open_file(const std::filesystem::path& path, Access access, Creation creation) {
    DWORD wanted = FILE_READ_ATTRIBUTES;
    switch (access) {
        case Access::Read:
            wanted |= GENERIC_READ;
            break;
        case Access::Write:
            wanted |= GENERIC_WRITE | FILE_WRITE_ATTRIBUTES;
            break;
        case Access::ReadWrite:
            wanted |= GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES;
            break;
    }
    // Shared every way, as a POSIX file is: others may read, write, rename
    // and remove it while it is open.
    const HANDLE h = ::CreateFileW(
        windows::api_path(path).c_str(), wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, creation == Creation::New ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Opened opened;
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        opened.error = windows::error_of(e);
        opened.reason = windows::reason_of(e);
        return opened;
    }
    // A folder opens only with backup semantics, which are not asked for;
    // a device or a pipe is no file either.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        opened.error = Error::AccessDenied;
        opened.reason = windows::reason_of(ERROR_ACCESS_DENIED);
        return opened;
    }
    FileAccess::set(opened.file, new OpenHandle{h});
    return opened;
}

std::uint64_t copy_in_kernel(File&, File&) {
    // No copy between two open handles: the caller moves the bytes itself.
    return 0;
}

}  // namespace dos::host::platform
