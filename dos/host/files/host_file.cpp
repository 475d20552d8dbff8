#include "dos/host/files/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host/bulk/split_read.h"

namespace dos::host {

HostFile::HostFile(int fd, bool write_protected, std::shared_ptr<OpenHostFiles> open_files)
    : fd_(fd), write_protected_(write_protected), identity_(identity_of(fd)), open_files_(std::move(open_files)) {
    if (identity_) open_files_->opened(*identity_);
}

HostFile::~HostFile() {
    if (fd_ >= 0) static_cast<void>(close());
}

Result HostFile::close() {
    const int fd = fd_;
    fd_ = -1;
    if (identity_) open_files_->closed(*identity_);
    if (::close(fd) != 0 && errno != EINTR) return {true, ERROR_ACCESS_DENIED};
    return {false, 0};
}

Result HostFile::read(std::span<std::uint8_t> buffer) {
    const BlockRead r = read_block(buffer.first(buffer.size() < 0xFFFF ? buffer.size() : 0xFFFF));
    return {r.carry, static_cast<std::uint16_t>(r.count)};
}

BlockRead HostFile::read_block(std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done > 0) break;
            return {true, ERROR_ACCESS_DENIED};
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {false, done};
}

BlockRead HostFile::read_to_end(std::span<std::uint8_t> buffer, BlockSink& sink) {
    return read_to_end_in_parts(fd_, buffer, sink);
}

Result HostFile::write(std::span<const std::uint8_t> bytes) {
    const BlockWrite w = write_block(bytes.first(bytes.size() < 0xFFFF ? bytes.size() : 0xFFFF));
    return {w.carry, static_cast<std::uint16_t>(w.count)};
}

BlockWrite HostFile::write_block(std::span<const std::uint8_t> bytes) {
    if (write_protected_) return {true, ERROR_FAIL_ON_INT24};
    if (bytes.empty()) {
        const off_t position = ::lseek(fd_, 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(fd_, position) != 0) return {true, ERROR_ACCESS_DENIED};
        return {false, 0};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk takes what it can and says so by the count alone.
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT || done > 0) break;
            return {true, ERROR_ACCESS_DENIED};
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {false, done};
}

SeekResult HostFile::seek(std::uint8_t origin, std::int32_t offset) {
    off_t base = 0;
    if (origin == SEEK_FROM_CURRENT) {
        base = ::lseek(fd_, 0, SEEK_CUR);
    } else if (origin == SEEK_FROM_END) {
        struct stat st {};
        base = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    } else if (origin != SEEK_FROM_START) {
        return {true, ERROR_INVALID_FUNCTION};
    }
    if (base < 0) return {true, ERROR_ACCESS_DENIED};
    // DOS keeps a 32-bit position: a seek before the start wraps around.
    const auto position = static_cast<std::uint32_t>(static_cast<std::int64_t>(base) + offset);
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return {true, ERROR_ACCESS_DENIED};
    return {false, position};
}

}  // namespace dos::host
