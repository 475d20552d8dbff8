// Runs the installer's driver and decoder over a stream held in memory:
// chunk by chunk, one window flush per chunk, recording every write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "unpack/output_window.h"
#include "unpack/packed_stream.h"
#include "unpack/unpacker.h"

namespace unpack::testing {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    Bytes output;
    std::vector<std::size_t> writes;
    std::size_t reads = 0;  // including the one that finds nothing
    StreamEnd end = StreamEnd::CUT_SHORT;
};

class RecordingSink final : public OutputSink {
  public:
    explicit RecordingSink(Decoded& into) : into_(into) {}
    void write(ConstBuffer bytes) override {
        const std::span<const std::uint8_t> b = bytes.host_bytes();
        into_.writes.push_back(b.size());
        into_.output.insert(into_.output.end(), b.begin(), b.end());
    }

  private:
    Decoded& into_;
};

// next_chunk_size(offset) gives the size of the read at that offset.
class MemoryInput final : public PackedInput {
  public:
    MemoryInput(std::span<const std::uint8_t> stream,
                const std::function<std::size_t(std::size_t)>& next_chunk_size, std::size_t& reads)
        : stream_(stream), next_chunk_size_(next_chunk_size), reads_(reads) {}

    std::uint16_t read(Buffer into) override {
        ++reads_;
        const std::size_t rest = at_ < stream_.size() ? stream_.size() - at_ : 0;
        const std::size_t count = std::min({next_chunk_size_(at_), rest, into.size()});
        std::copy_n(stream_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.host_bytes().begin());
        at_ += count;
        return static_cast<std::uint16_t>(count);
    }
    void seek(std::uint32_t position) override { at_ = position; }

  private:
    std::span<const std::uint8_t> stream_;
    const std::function<std::size_t(std::size_t)>& next_chunk_size_;
    std::size_t& reads_;
    std::size_t at_ = 0;
};

inline Decoded decode_in_chunks(std::span<const std::uint8_t> stream,
                                const std::function<std::size_t(std::size_t)>& next_chunk_size) {
    Decoded d;
    RecordingSink sink(d);
    std::vector<std::uint8_t> window_bytes(65536);
    std::vector<std::uint8_t> read_buffer(65535);
    OutputWindow window(window_bytes, sink);
    auto unpacker = std::make_unique<Unpacker>();
    MemoryInput input(stream, next_chunk_size, d.reads);
    d.end = unpack_stream(input, read_buffer, *unpacker, window);
    return d;
}

inline Decoded decode_in_chunks_of(std::span<const std::uint8_t> stream, std::size_t chunk = 32768) {
    return decode_in_chunks(stream, [chunk](std::size_t) { return chunk; });
}

}  // namespace unpack::testing
