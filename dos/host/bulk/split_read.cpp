#include "dos/host/bulk/split_read.h"

#include <array>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "dos/host/platform/process.h"

namespace dos::host {

namespace {

using Offset = std::uint64_t;

struct Pass {
    bool failed = false;
    Offset count = 0;
};

// [from, to) through block, each piece handed on at its offset from base.
Pass read_range(platform::File& file, std::span<std::uint8_t> block, Offset from, Offset to, Offset base,
                BlockSink& sink) {
    Offset at = from;
    while (at < to) {
        const Offset left = to - at;
        const std::size_t want = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        const platform::Moved n = file.read_at(at, block.first(want));
        if (n.count > 0) sink.take(at - base, block.first(n.count));
        at += n.count;
        if (n.error != platform::Error::None) return {true, at - from};
        if (n.count < want) break;
    }
    return {false, at - from};
}

constexpr std::align_val_t PAGE{4096};

struct FreeBlock {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, PAGE); }
};

// One reader's share: its range, its block, and its thread if it got one.
struct Part {
    Offset from = 0;
    Offset to = 0;
    std::unique_ptr<std::uint8_t, FreeBlock> own;
    std::thread reader;
    Pass pass;
};

}  // namespace

unsigned readers_for(std::uint64_t bytes) {
    const unsigned processors = platform::processors_available();
    std::uint64_t readers = bytes / PART_FROM;
    if (readers > processors) readers = processors;
    if (readers > MOST_READERS) readers = MOST_READERS;
    return readers < 1 ? 1 : static_cast<unsigned>(readers);
}

BlockRead read_to_end_in_parts(platform::File& file, std::span<std::uint8_t> buffer, BlockSink& sink) {
    const std::optional<Offset> position = file.position();
    const std::optional<platform::Status> st = file.status();
    if (!position || !st) return {true, ERROR_ACCESS_DENIED};
    const Offset start = *position;
    const Offset size = st->size;
    const Offset block = buffer.size();
    const Offset span = size > start ? size - start : 0;
    const unsigned readers = block >= 4096 ? readers_for(span) : 1;
    Offset at = start;
    if (readers > 1) {
        std::array<Part, MOST_READERS> parts;
        for (unsigned i = 0; i < readers; ++i) {
            parts[i].from = start + span / readers * i / block * block;
            parts[i].to = i + 1 < readers ? start + span / readers * (i + 1) / block * block : size;
        }
        for (unsigned i = 1; i < readers; ++i) {
            Part& p = parts[i];
            p.own.reset(new (PAGE, std::nothrow) std::uint8_t[(buffer.size() + 4095) / 4096 * 4096]);
            if (!p.own) continue;
            try {
                p.reader = std::thread([&p, &file, &buffer, start, &sink] {
                    p.pass = read_range(file, {p.own.get(), buffer.size()}, p.from, p.to, start, sink);
                });
            } catch (const std::system_error&) {
                // No thread to be had: the caller's reader takes this part.
            }
        }
        // The caller's own part, then any that found no thread of its own.
        for (unsigned i = 0; i < readers; ++i) {
            Part& p = parts[i];
            if (i == 0 || !p.reader.joinable()) p.pass = read_range(file, buffer, p.from, p.to, start, sink);
        }
        bool whole = true;
        for (unsigned i = 0; i < readers; ++i) {
            Part& p = parts[i];
            if (p.reader.joinable()) p.reader.join();
            if (p.pass.failed || (i + 1 < readers && p.pass.count < p.to - p.from)) whole = false;
        }
        if (!whole) {
            file.set_position(start);
            return {true, ERROR_ACCESS_DENIED};
        }
        at = parts[readers - 1].from + parts[readers - 1].pass.count;
    }
    const Pass rest = read_range(file, buffer, at, std::numeric_limits<Offset>::max(), start, sink);
    at += rest.count;
    file.set_position(at);
    if (rest.failed) return {true, ERROR_ACCESS_DENIED};
    return {false, static_cast<std::size_t>(at - start)};
}

}  // namespace dos::host
