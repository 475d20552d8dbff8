#include "checktable/buffered_stream.h"

#include "dos/build_target.h"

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
#if KT_HOST_FAST_PATH
    // The host fills the whole buffer in one read, however large.
    const dos::Machine::BlockRead result = machine_.read_block(handle_, buffer_);
    const bool failed = result.carry;
    const std::size_t count = result.count;
#else
    const dos::Result result = machine_.read(handle_, buffer_);
    const bool failed = !result.ok();
    const std::size_t count = result.value;
#endif
    if (failed) {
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

#if KT_HOST_FAST_PATH
namespace {

// The machine counts its offsets from where it starts reading, which is
// behind what the stream had read ahead.
class AfterReadAhead final : public dos::Machine::BlockSink {
  public:
    AfterReadAhead(dos::Machine::BlockSink& sink, std::uint64_t ahead) : sink_(sink), ahead_(ahead) {}
    void take(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        sink_.take(ahead_ + offset, bytes);
    }

  private:
    dos::Machine::BlockSink& sink_;
    std::uint64_t ahead_;
};

}  // namespace

bool BufferedStream::read_to_end(dos::Machine::BlockSink& sink) {
    if (!open_ || error_ || !flush()) {
        error_ = true;
        return false;
    }
    // Handed on before the machine reads over it.
    const std::span<const std::uint8_t> ahead = buffer_.subspan(next_, end_ - next_);
    if (!ahead.empty()) {
        sink.take(0, ahead);
    }
    next_ = end_ = 0;
    AfterReadAhead behind(sink, ahead.size());
    if (machine_.read_to_end(handle_, buffer_, behind).carry) {
        error_ = true;
        return false;
    }
    eof_ = true;
    return true;
}
#endif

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
