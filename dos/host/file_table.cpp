#include "dos/host/file_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host/write_protect.h"

namespace dos::host {

FileTable::~FileTable() {
    for (Slot& s : slots_) {
        if (s.fd >= 0) ::close(s.fd);
    }
}

// The slot of an open file; devices are answered by the machine.
FileTable::Slot* FileTable::slot(std::uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT) return nullptr;
    Slot& s = slots_[handle];
    return s.fd >= 0 ? &s : nullptr;
}

bool FileTable::holds(std::uint16_t handle) const {
    return handle >= FIRST_FILE_HANDLE && handle < HANDLE_COUNT && slots_[handle].used();
}

std::optional<Device> FileTable::device(std::uint16_t handle) const {
    if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT) return std::nullopt;
    return slots_[handle].device;
}

bool FileTable::holds_file(const FileIdentity& file) const {
    for (const Slot& s : slots_) {
        if (s.fd >= 0 && s.file == file) return true;
    }
    return false;
}

Result FileTable::take_free_slot(const Slot& slot) {
    for (std::uint16_t h = FIRST_FILE_HANDLE; h < HANDLE_COUNT; ++h) {
        if (!slots_[h].used()) {
            slots_[h] = slot;
            return {false, h};
        }
    }
    return {true, ERROR_TOO_MANY_OPEN_FILES};
}

Result FileTable::add(int fd, std::uint8_t access_mode, bool write_protected) {
    const Result r = take_free_slot(Slot{fd, access_mode, identity_of(fd), std::nullopt, write_protected});
    if (!r.ok()) ::close(fd);
    return r;
}

Result FileTable::add_device(Device device) {
    return take_free_slot(Slot{-1, OPEN_READ_WRITE, std::nullopt, device, false});
}

Result FileTable::close(std::uint16_t handle) {
    if (device(handle)) {
        slots_[handle] = Slot{};
        return {false, 0};
    }
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    const int fd = s->fd;
    s->fd = -1;
    // The handle is gone whatever the host says, as in DOS.
    if (::close(fd) != 0 && errno != EINTR) return {true, ERROR_ACCESS_DENIED};
    return {false, 0};
}

Result FileTable::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_WRITE) return {true, ERROR_ACCESS_DENIED};
    const std::size_t want = buffer.size() > 0xFFFF ? 0xFFFF : buffer.size();
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::read(s->fd, buffer.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done > 0) break;
            return {true, ERROR_ACCESS_DENIED};
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {false, static_cast<std::uint16_t>(done)};
}

Result FileTable::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_READ) return {true, ERROR_ACCESS_DENIED};
    if (s->write_protected) return {true, WRITE_PROTECTED_ERROR};

    if (bytes.empty()) {
        const off_t position = ::lseek(s->fd, 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(s->fd, position) != 0) return {true, ERROR_ACCESS_DENIED};
        return {false, 0};
    }
    const std::size_t want = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::write(s->fd, bytes.data() + done, want - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk takes what it can and says so by the count alone.
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT || done > 0) break;
            return {true, ERROR_ACCESS_DENIED};
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {false, static_cast<std::uint16_t>(done)};
}

SeekResult FileTable::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    off_t base = 0;
    if (origin == SEEK_FROM_CURRENT) {
        base = ::lseek(s->fd, 0, SEEK_CUR);
    } else if (origin == SEEK_FROM_END) {
        struct stat st {};
        base = ::fstat(s->fd, &st) == 0 ? st.st_size : -1;
    } else if (origin != SEEK_FROM_START) {
        return {true, ERROR_INVALID_FUNCTION};
    }
    if (base < 0) return {true, ERROR_ACCESS_DENIED};
    // DOS keeps a 32-bit position: a seek before the start wraps around.
    const auto position = static_cast<std::uint32_t>(static_cast<std::int64_t>(base) + offset);
    if (::lseek(s->fd, static_cast<off_t>(position), SEEK_SET) < 0) return {true, ERROR_ACCESS_DENIED};
    return {false, position};
}

}  // namespace dos::host
