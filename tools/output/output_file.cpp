#include "tools/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/output/link_target.h"
#include "tools/output/no_replace_rename.h"
#include "tools/output/stop_cleanup.h"
#include "tools/output/temporary_name.h"
#include "tools/output/writeback.h"

namespace kt_output {

namespace {

constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 16;

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path, Existing existing)
    : existing_(existing), path_(path), target_(path) {}

OutputFile::~OutputFile() { discard(); }

int OutputFile::create() {
    discard();
    if (existing_ == Existing::REFUSE) {
        struct stat any {};
        if (::lstat(path_.c_str(), &any) == 0) return error_ = EEXIST;
    }
    target_ = link_target(path_);
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0;
    if (replaces && S_ISDIR(old.st_mode)) return error_ = EISDIR;
    if (replaces && !S_ISREG(old.st_mode)) {
        // A device or a pipe (/dev/null, a terminal) holds nothing to keep
        // and must not be replaced by a file: it is written as it is.
        target_ = path_;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return error_ = errno;
        error_ = 0;
        buffer_.reserve(BUFFER_BYTES);
        return 0;
    }
    const StopCleanup::Hold hold;
    for (unsigned attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        const std::filesystem::path name = temporary_beside(target_, attempt);
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            cleanup_slot_ = StopCleanup::remember(temporary_, StopCleanup::Kind::FILE);
            break;
        }
        if (errno != EEXIST) return error_ = errno;
    }
    if (fd_ < 0) return error_ = EEXIST;
    if (replaces && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        error_ = errno;
        discard();
        return error_;
    }
    writeback_ = std::make_unique<Writeback>(fd_);
    error_ = 0;
    buffer_.reserve(BUFFER_BYTES);
    return 0;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (error_ != 0 || fd_ < 0) return false;
    if (buffer_.size() + bytes.size() > BUFFER_BYTES && !flush()) return false;
    if (bytes.size() >= BUFFER_BYTES) return write_out(bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
}

bool OutputFile::flush() {
    if (!write_out(buffer_)) return false;
    buffer_.clear();
    return true;
}

bool OutputFile::write_out(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    if (writeback_) writeback_->written(written_);
    return true;
}

int OutputFile::finish() {
    if (finished_ || error_ != 0) return error_;
    if (fd_ < 0) return error_ = EBADF;  // never created
    flush();
    if (temporary_.empty()) {  // a device, written as it is
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
        finished_ = error_ == 0;
        return error_;
    }
    if (error_ == 0 && time_) {
        const timespec times[2] = {{static_cast<time_t>(*time_), 0}, {static_cast<time_t>(*time_), 0}};
        if (::futimens(fd_, times) != 0) error_ = errno;
    }
    if (writeback_) writeback_->stop();
    // Synced before the rename: after a crash the name holds the old file
    // or the whole new one.
    if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    finished_ = error_ == 0;
    return error_;
}

int OutputFile::commit() {
    finish();
    {
        // A stop that comes during the rename is taken once it is done, so
        // that the status can say which file the name holds.
        const StopCleanup::Hold hold;
        if (error_ == 0 && !temporary_.empty()) {
            if (existing_ == Existing::REPLACE) {
                if (::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
            } else {
                error_ = rename_without_replacing(temporary_, target_);
            }
        }
        if (error_ == 0) {
            temporary_.clear();
            StopCleanup::forget(cleanup_slot_);
            cleanup_slot_ = -1;
            StopCleanup::result_in_place();
        }
    }
    const int result = error_;
    discard();
    error_ = result;
    return result;
}

void OutputFile::discard() {
    writeback_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    written_ = 0;
    finished_ = false;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
    buffer_.clear();
}

}  // namespace kt_output
