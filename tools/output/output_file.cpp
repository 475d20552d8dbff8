#include "tools/output/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/output/no_replace_rename.h"
#include "tools/output/stop_cleanup.h"
#include "tools/output/temporary_name.h"
#include "tools/output/writeback.h"
#include "tools/system/system_calls.h"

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
        if (kt_system::facts(path_, false)) return error_ = EEXIST;
    }
    target_ = kt_system::link_target(path_);
    const std::optional<kt_system::Facts> old = kt_system::facts(target_, true);
    const bool replaces = old.has_value();
    if (replaces && old->type == kt_system::Type::FOLDER) return error_ = EISDIR;
    if (replaces && old->type != kt_system::Type::FILE) {
        // A device or a pipe (/dev/null, a terminal) holds nothing to keep
        // and must not be replaced by a file: it is written as it is.
        target_ = path_;
        if (const int error = kt_system::open_existing_for_writing(path_, fd_)) {
            fd_ = kt_system::NO_HANDLE;
            return error_ = error;
        }
        error_ = 0;
        buffer_.reserve(BUFFER_BYTES);
        return 0;
    }
    const StopCleanup::Hold hold;
    for (unsigned attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        const std::filesystem::path name = temporary_beside(target_, attempt);
        const int error = kt_system::create_new(name, fd_);
        if (error == 0) {
            temporary_ = name;
            cleanup_slot_ = StopCleanup::remember(temporary_, StopCleanup::Kind::FILE);
            break;
        }
        fd_ = kt_system::NO_HANDLE;
        if (error != EEXIST) return error_ = error;
    }
    if (fd_ == kt_system::NO_HANDLE) return error_ = EEXIST;
    if (replaces) {
        if (const int error = kt_system::set_mode(fd_, old->mode)) {
            error_ = error;
            discard();
            return error_;
        }
    }
    writeback_ = std::make_unique<Writeback>(fd_);
    error_ = 0;
    buffer_.reserve(BUFFER_BYTES);
    return 0;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (error_ != 0 || fd_ == kt_system::NO_HANDLE) return false;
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
    if (const int error = kt_system::write_all(fd_, bytes)) {
        error_ = error;
        return false;
    }
    written_ += bytes.size();
    if (writeback_) writeback_->written(written_);
    return true;
}

int OutputFile::finish() {
    if (finished_ || error_ != 0) return error_;
    if (fd_ == kt_system::NO_HANDLE) return error_ = EBADF;  // never created
    flush();
    if (temporary_.empty()) {  // a device, written as it is
        if (const int error = kt_system::close(fd_); error != 0 && error_ == 0) error_ = error;
        fd_ = kt_system::NO_HANDLE;
        finished_ = error_ == 0;
        return error_;
    }
    if (error_ == 0 && time_) error_ = kt_system::set_time(fd_, *time_);
    if (writeback_) writeback_->stop();
    // Synced before the rename: after a crash the name holds the old file
    // or the whole new one.
    if (error_ == 0) error_ = kt_system::sync(fd_);
    if (const int error = kt_system::close(fd_); error != 0 && error_ == 0) error_ = error;
    fd_ = kt_system::NO_HANDLE;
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
                error_ = kt_system::rename_replacing(temporary_, target_);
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
    if (fd_ != kt_system::NO_HANDLE) kt_system::close(fd_);
    fd_ = kt_system::NO_HANDLE;
    written_ = 0;
    finished_ = false;
    if (!temporary_.empty()) kt_system::remove_file(temporary_);
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
    buffer_.clear();
}

}  // namespace kt_output
