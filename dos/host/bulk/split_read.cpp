#include "dos/host/bulk/split_read.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

namespace dos::host {

namespace {

struct Pass {
    bool failed = false;
    off_t count = 0;
};

// [from, to) through block, each piece handed on at its offset from base.
Pass read_range(int fd, std::span<std::uint8_t> block, off_t from, off_t to, off_t base, BlockSink& sink) {
    off_t at = from;
    while (at < to) {
        const off_t left = to - at;
        const std::size_t want = left < static_cast<off_t>(block.size()) ? static_cast<std::size_t>(left) : block.size();
        const ssize_t n = ::pread(fd, block.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {true, at - from};
        if (n == 0) break;
        sink.take(static_cast<std::uint64_t>(at - base), block.first(static_cast<std::size_t>(n)));
        at += n;
    }
    return {false, at - from};
}

struct FreeBlock {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// One reader's share: its range, its block, and its thread if it got one.
struct Part {
    off_t from = 0;
    off_t to = 0;
    std::unique_ptr<std::uint8_t, FreeBlock> own;
    std::thread reader;
    Pass pass;
};

}  // namespace

unsigned readers_for(std::uint64_t bytes) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    std::uint64_t readers = bytes / PART_FROM;
    if (readers > static_cast<std::uint64_t>(processors)) readers = static_cast<std::uint64_t>(processors);
    if (readers > MOST_READERS) readers = MOST_READERS;
    return readers < 1 ? 1 : static_cast<unsigned>(readers);
}

BlockRead read_to_end_in_parts(int fd, std::span<std::uint8_t> buffer, BlockSink& sink) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (start < 0 || ::fstat(fd, &st) != 0) return {true, ERROR_ACCESS_DENIED};
    const off_t block = static_cast<off_t>(buffer.size());
    const off_t span = st.st_size > start ? st.st_size - start : 0;
    const unsigned readers = block >= 4096 ? readers_for(static_cast<std::uint64_t>(span)) : 1;
    off_t at = start;
    if (readers > 1) {
        std::array<Part, MOST_READERS> parts;
        for (unsigned i = 0; i < readers; ++i) {
            parts[i].from = start + span / readers * i / block * block;
            parts[i].to = i + 1 < readers ? start + span / readers * (i + 1) / block * block : st.st_size;
        }
        for (unsigned i = 1; i < readers; ++i) {
            Part& p = parts[i];
            p.own.reset(static_cast<std::uint8_t*>(std::aligned_alloc(4096, (buffer.size() + 4095) / 4096 * 4096)));
            if (!p.own) continue;
            try {
                p.reader = std::thread([&p, fd, &buffer, start, &sink] {
                    p.pass = read_range(fd, {p.own.get(), buffer.size()}, p.from, p.to, start, sink);
                });
            } catch (const std::system_error&) {
                // No thread to be had: the caller's reader takes this part.
            }
        }
        // The caller's own part, then any that found no thread of its own.
        for (unsigned i = 0; i < readers; ++i) {
            Part& p = parts[i];
            if (i == 0 || !p.reader.joinable()) p.pass = read_range(fd, buffer, p.from, p.to, start, sink);
        }
        bool whole = true;
        for (unsigned i = 0; i < readers; ++i) {
            Part& p = parts[i];
            if (p.reader.joinable()) p.reader.join();
            if (p.pass.failed || (i + 1 < readers && p.pass.count < p.to - p.from)) whole = false;
        }
        if (!whole) {
            ::lseek(fd, start, SEEK_SET);
            return {true, ERROR_ACCESS_DENIED};
        }
        at = parts[readers - 1].from + parts[readers - 1].pass.count;
    }
    const Pass rest = read_range(fd, buffer, at, std::numeric_limits<off_t>::max(), start, sink);
    at += rest.count;
    ::lseek(fd, at, SEEK_SET);
    if (rest.failed) return {true, ERROR_ACCESS_DENIED};
    return {false, static_cast<std::size_t>(at - start)};
}

}  // namespace dos::host
