#include "dos/host/halves_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace dos::host {

namespace {

struct Pass {
    bool failed;
    off_t count;
};

// [from, to) through buffer, each block handed on at its offset from base.
Pass read_range(int fd, std::span<std::uint8_t> buffer, off_t from, off_t to, off_t base, Machine::BlockSink& sink) {
    off_t at = from;
    while (at < to) {
        const off_t left = to - at;
        const std::size_t want = left < static_cast<off_t>(buffer.size()) ? static_cast<std::size_t>(left) : buffer.size();
        const ssize_t n = ::pread(fd, buffer.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {true, at - from};
        if (n == 0) break;
        sink.take(static_cast<std::uint64_t>(at - base), buffer.first(static_cast<std::size_t>(n)));
        at += n;
    }
    return {false, at - from};
}

struct FreeBlock {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using OwnBlock = std::unique_ptr<std::uint8_t, FreeBlock>;

OwnBlock page_aligned_block(std::size_t size) {
    const std::size_t rounded = (size + 4095) / 4096 * 4096;
    return OwnBlock(static_cast<std::uint8_t*>(std::aligned_alloc(4096, rounded)));
}

}  // namespace

Machine::BlockRead read_to_end_in_halves(int fd, std::span<std::uint8_t> buffer, Machine::BlockSink& sink) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (start < 0 || ::fstat(fd, &st) != 0) return {true, ERROR_ACCESS_DENIED};
    off_t at = start;
    const off_t size = st.st_size;
    const off_t block = static_cast<off_t>(buffer.size());
    if (block > 0 && size > start && static_cast<std::uint64_t>(size - start) >= HALVES_FROM) {
        const off_t mid = start + (size - start) / 2 / block * block;
        const OwnBlock own = page_aligned_block(buffer.size());
        Pass upper{false, 0};
        std::optional<std::thread> reader;
        if (own) {
            try {
                reader.emplace([&] { upper = read_range(fd, {own.get(), buffer.size()}, mid, size, start, sink); });
            } catch (const std::system_error&) {
                // No thread to be had: one pass does the same work.
            }
        }
        if (reader) {
            const Pass lower = read_range(fd, buffer, start, mid, start, sink);
            reader->join();
            if (lower.failed || lower.count < mid - start || upper.failed) {
                ::lseek(fd, start + lower.count, SEEK_SET);
                return {true, ERROR_ACCESS_DENIED};
            }
            at = mid + upper.count;
        }
    }
    const Pass rest = read_range(fd, buffer, at, std::numeric_limits<off_t>::max(), start, sink);
    at += rest.count;
    ::lseek(fd, at, SEEK_SET);
    if (rest.failed) return {true, ERROR_ACCESS_DENIED};
    return {false, static_cast<std::size_t>(at - start)};
}

}  // namespace dos::host
