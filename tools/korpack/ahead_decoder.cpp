#include "tools/korpack/ahead_decoder.h"

#include <algorithm>
#include <limits>

#include "unpack/output_window.h"

namespace korpack {

namespace {

// Raw bytes searched at a time: a block start is seldom far.
constexpr std::size_t SEARCH_STEP = 4096;

// The buffer is all the room there is: output past it drops the work.
class FullSink final : public unpack::OutputSink {
  public:
    void write(unpack::ConstBuffer) override { overflowed = true; }
    bool overflowed = false;
};

}  // namespace

AheadDecoder::AheadDecoder(std::unique_ptr<std::istream> dat, std::uint32_t stream_offset, AheadLimits limits)
    : dat_(std::move(dat)),
      input_(*dat_),
      stream_offset_(stream_offset),
      limits_(limits),
      output_(limits.output),
      raw_(DAT_CHUNK_SIZE + LONGEST_HEADER),
      unpacker_(std::make_unique<unpack::Unpacker>()),
      thread_([this] { run(); }) {}

AheadDecoder::~AheadDecoder() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        ++job_;
    }
    changed_.notify_all();
    thread_.join();
}

void AheadDecoder::begin(std::uint64_t from) {
    {
        const std::lock_guard lock(mutex_);
        from_ = from;
        ++job_;
        pending_ = true;
        searched_ = false;
        start_.reset();
        done_ = false;
        result_.reset();
    }
    changed_.notify_all();
}

std::optional<std::uint64_t> AheadDecoder::start() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return searched_; });
    return start_;
}

std::optional<AheadDecoder::Result> AheadDecoder::result() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    return result_;
}

void AheadDecoder::hand_over(std::unique_ptr<unpack::Unpacker>& unpacker) {
    const std::lock_guard lock(mutex_);
    unpacker.swap(unpacker_);
}

bool AheadDecoder::dropped() { return job_.load(std::memory_order_relaxed) != job_seen_; }

void AheadDecoder::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || quit_; });
        if (quit_) return;
        pending_ = false;
        job_seen_ = job_;
        const std::uint64_t from = from_;
        lock.unlock();
        const std::optional<std::uint64_t> start = search(from);
        lock.lock();
        if (job_ != job_seen_) continue;
        searched_ = true;
        start_ = start;
        changed_.notify_all();
        std::optional<std::size_t> size;
        std::uint64_t end = 0;
        if (start) {
            lock.unlock();
            size = decode(*start, end);
            lock.lock();
            if (job_ != job_seen_) continue;
        }
        if (size) result_ = Result{std::span<const std::uint8_t>(output_.data(), *size), end};
        done_ = true;
        changed_.notify_all();
    }
}

bool AheadDecoder::seek(std::uint64_t position) {
    if (position > std::numeric_limits<std::uint32_t>::max() - stream_offset_) return false;
    input_.seek(static_cast<std::uint32_t>(stream_offset_ + position));
    return true;
}

// Reads on in steps, keeping a header's length from the last one, so
// that a header across two steps is seen whole.
std::optional<std::uint64_t> AheadDecoder::search(std::uint64_t from) {
    if (!seek(from)) return std::nullopt;
    std::uint64_t base = from;  // where raw_ begins in the stream
    std::size_t held = 0;
    while (base - from < limits_.search && !dropped()) {
        const std::uint16_t got = input_.read(std::span(raw_).subspan(held, SEARCH_STEP));
        held += got;
        const bool last = got == 0;
        const std::size_t whole = last ? held : held - std::min(held, LONGEST_HEADER);
        if (const std::optional<std::size_t> at = starts_.first(std::span(raw_).first(held), whole))
            return base + *at;
        if (last) return std::nullopt;
        std::copy(raw_.begin() + static_cast<std::ptrdiff_t>(whole),
                  raw_.begin() + static_cast<std::ptrdiff_t>(held), raw_.begin());
        base += whole;
        held -= whole;
    }
    return std::nullopt;
}

// Stops between two pieces once the room left is below what it keeps, or
// once it has taken as many raw bytes as the buffer holds; anything else
// (the stream's end, a loop, a failed read, output past the buffer) drops
// the work, and the first decoder meets it itself.
std::optional<std::size_t> AheadDecoder::decode(std::uint64_t start, std::uint64_t& end) {
    if (!seek(start)) return std::nullopt;
    unpacker_->reset();
    FullSink sink;
    unpack::OutputWindow window(unpack::Buffer(std::span<std::uint8_t>(output_)), sink,
                                unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    const auto used = [&] { return output_.size() - window.room().size(); };
    std::uint64_t at = start;
    for (;;) {
        const std::uint16_t got = input_.read(std::span(raw_).first(DAT_CHUNK_SIZE));
        if (got == 0) return std::nullopt;
        for (std::size_t done = 0; done < got;) {
            if (dropped()) return std::nullopt;
            if (window.room().size() < limits_.room_kept || at - start >= output_.size()) {
                end = at;
                return used();
            }
            const std::size_t part = std::min<std::size_t>(limits_.piece, got - done);
            const unpack::FeedResult result =
                unpacker_->feed(unpack::ConstBuffer(std::span(raw_).subspan(done, part)), window);
            if (result != unpack::FeedResult::MORE || sink.overflowed) return std::nullopt;
            done += part;
            at += part;
        }
    }
}

}  // namespace korpack
