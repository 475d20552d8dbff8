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
      raw_(DAT_CHUNK_SIZE + LONGEST_HEADER) {
    for (Slot& slot : slots_) {
        slot.output.resize(limits.output);
        slot.unpacker = std::make_unique<unpack::Unpacker>();
    }
    thread_ = std::thread([this] { run(); });
}

AheadDecoder::~AheadDecoder() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint64_t AheadDecoder::next_from(const Job& last, const AheadLimits& limits) {
    if (last.end) return *last.end + limits.lead;
    if (last.start) return *last.start + limits.lead;
    return last.from + limits.search;
}

AheadDecoder::Job AheadDecoder::current(bool whole) {
    std::unique_lock lock(mutex_);
    const Slot& slot = slots_[first_];
    changed_.wait(lock, [&] { return slot.busy && (whole ? slot.done : slot.searched); });
    return slot.job;
}

void AheadDecoder::take(std::unique_ptr<unpack::Unpacker>& unpacker) {
    std::unique_lock lock(mutex_);
    unpacker.swap(slots_[first_].unpacker);
    release(lock);
}

void AheadDecoder::pass() {
    std::unique_lock lock(mutex_);
    slots_[first_].passed = true;
    release(lock);
}

void AheadDecoder::release(std::unique_lock<std::mutex>& lock) {
    slots_[first_].busy = false;
    first_ ^= 1;
    lock.unlock();
    changed_.notify_all();
}

// Job after job, in the two slots by turns, each as soon as its slot is
// free.
void AheadDecoder::run() {
    std::uint64_t from = limits_.lead;
    std::size_t next = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot& slot = slots_[next];
        changed_.wait(lock, [&] { return !slot.busy || quit_; });
        if (quit_) return;
        slot.busy = true;
        slot.searched = slot.done = false;
        slot.passed = false;
        slot.job = Job{from, {}, {}, {}};
        lock.unlock();
        const std::optional<std::uint64_t> start = search(from);
        lock.lock();
        slot.job.start = start;
        slot.searched = true;
        changed_.notify_all();
        if (start) {
            lock.unlock();
            std::uint64_t end = 0;
            const std::optional<std::size_t> size = decode(slot, *start, end);
            lock.lock();
            if (size) {
                slot.job.end = end;
                slot.job.output = std::span<const std::uint8_t>(slot.output.data(), *size);
            }
        }
        slot.done = true;
        changed_.notify_all();
        from = next_from(slot.job, limits_);
        next ^= 1;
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
    while (base - from < limits_.search && !quit_) {
        const std::uint16_t got = input_.read(std::span(raw_).subspan(held, SEARCH_STEP));
        held += got;
        const bool last = got == 0;
        const std::size_t whole = last ? held : held - std::min(held, LONGEST_HEADER);
        if (const std::optional<std::size_t> at = starts_.first(std::span(raw_).first(held), whole)) {
            return base + *at;
        }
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
// (the stream's end, a loop, a failed read, output past the buffer, the
// job passed by) drops the work, and the first decoder meets it itself.
std::optional<std::size_t> AheadDecoder::decode(Slot& slot, std::uint64_t start, std::uint64_t& end) {
    if (!seek(start)) return std::nullopt;
    unpack::Unpacker& unpacker = *slot.unpacker;
    unpacker.reset();
    FullSink sink;
    unpack::OutputWindow window(unpack::Buffer(std::span<std::uint8_t>(slot.output)), sink,
                                unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    std::uint64_t at = start;
    for (;;) {
        const std::uint16_t got = input_.read(std::span(raw_).first(DAT_CHUNK_SIZE));
        if (got == 0) return std::nullopt;
        for (std::size_t done = 0; done < got;) {
            if (quit_ || slot.passed) return std::nullopt;
            if (window.room().size() < limits_.room_kept || at - start >= slot.output.size()) {
                end = at;
                return slot.output.size() - window.room().size();
            }
            const std::size_t part = std::min<std::size_t>(limits_.piece, got - done);
            const unpack::FeedResult result =
                unpacker.feed(unpack::ConstBuffer(std::span(raw_).subspan(done, part)), window);
            if (result != unpack::FeedResult::MORE || sink.overflowed) return std::nullopt;
            done += part;
            at += part;
        }
    }
}

}  // namespace korpack
