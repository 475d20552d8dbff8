#include "checktable/buffered_stream.h"

namespace checktable {

BufferedStream::BufferedStream(dos::Machine& machine, std::span<std::uint8_t> buffer)
    : machine_(machine), buffer_(buffer) {}

BufferedStream::~BufferedStream() {
    if (open_) {
        close();
    }
}

bool BufferedStream::open(const char* path, std::uint8_t access_mode) {
    return adopt(machine_.open(path, access_mode));
}

bool BufferedStream::create(const char* path) { return adopt(machine_.create(path, 0)); }

bool BufferedStream::create_unique(std::span<char> path) { return adopt(machine_.create_unique(path, 0)); }

bool BufferedStream::adopt(dos::Result result) {
    if (!result.ok()) {
        return false;
    }
    handle_ = result.value;
    open_ = true;
    eof_ = error_ = false;
    next_ = end_ = pending_ = 0;
    return true;
}

bool BufferedStream::close() {
    if (!open_) {
        return false;
    }
    const bool flushed = flush();
    open_ = false;
    return machine_.close(handle_).ok() && flushed;
}

bool BufferedStream::refill() {
    next_ = end_ = 0;
    if (!open_ || error_ || !flush()) {
        error_ = true;
        return false;
    }
    std::size_t count = 0;
    if (!fill_buffer(machine_, handle_, buffer_, count)) {
        error_ = true;
        return false;
    }
    if (count == 0) {
        eof_ = true;
        return false;
    }
    end_ = count;
    return true;
}

std::size_t BufferedStream::read(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (next_ == end_ && !refill()) {
            break;
        }
        while (done < bytes.size() && next_ < end_) {
            bytes[done++] = buffer_[next_++];
        }
    }
    return done;
}

bool BufferedStream::take_rest(std::span<const std::uint8_t>& ahead) {
    if (!open_ || error_ || !flush()) {
        error_ = true;
        return false;
    }
    ahead = buffer_.subspan(next_, end_ - next_);
    next_ = end_ = 0;
    return true;
}

void BufferedStream::rest_read(bool ok) {
    if (ok) {
        eof_ = true;
    } else {
        error_ = true;
    }
}

void BufferedStream::drop_read_ahead() {
    if (next_ == end_) {
        next_ = end_ = 0;
        return;
    }
    // The file position is ahead of the reader by what is still buffered.
    const auto unread = static_cast<std::int32_t>(end_ - next_);
    next_ = end_ = 0;
    if (!machine_.seek(handle_, dos::SEEK_FROM_CURRENT, -unread).ok()) {
        error_ = true;
    }
}

void BufferedStream::write(std::span<const std::uint8_t> bytes) {
    if (!open_) {
        error_ = true;
        return;
    }
    drop_read_ahead();
    for (std::uint8_t byte : bytes) {
        if (pending_ == buffer_.size() && !flush()) {
            return;
        }
        buffer_[pending_++] = byte;
    }
}

bool BufferedStream::flush() {
    if (pending_ == 0) {
        return !error_;
    }
    const std::span<const std::uint8_t> bytes = buffer_.first(pending_);
    pending_ = 0;
    const dos::Result result = machine_.write(handle_, bytes);
    // A short write is how DOS reports a full disk.
    if (!result.ok() || result.value != bytes.size()) {
        error_ = true;
    }
    return !error_;
}

dos::SeekResult BufferedStream::seek(std::uint8_t origin, std::int32_t offset) {
    if (!open_) {
        return {true, dos::ERROR_INVALID_HANDLE};
    }
    if (!flush()) {
        return {true, dos::ERROR_ACCESS_DENIED};
    }
    if (origin == dos::SEEK_FROM_CURRENT) {
        // Positions are the reader's, not the read-ahead's.
        offset -= static_cast<std::int32_t>(end_ - next_);
    }
    next_ = end_ = 0;
    eof_ = false;
    return machine_.seek(handle_, origin, offset);
}

}  // namespace checktable
