// Runs the decoder library over a stream the way the installer does:
// chunk by chunk, one window flush per chunk, recording every write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "install/unpack/output_window.h"
#include "install/unpack/unpacker.h"

namespace unpack::testing {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    Bytes output;
    std::vector<std::size_t> writes;
    std::size_t reads = 0;  // including the one that finds nothing
    FeedResult result = FeedResult::MORE;
    bool clean_end = true;  // meaningful when the input ran out
};

class RecordingSink final : public OutputSink {
  public:
    explicit RecordingSink(Decoded& into) : into_(into) {}
    void write(std::span<const std::uint8_t> bytes) override {
        into_.writes.push_back(bytes.size());
        into_.output.insert(into_.output.end(), bytes.begin(), bytes.end());
    }

  private:
    // The caller's Decoded, which must outlive the sink.
    Decoded& into_;
};

// next_chunk_size(offset) gives the size of the read at that offset.
inline Decoded decode_in_chunks(std::span<const std::uint8_t> stream,
                                const std::function<std::size_t(std::size_t)>& next_chunk_size) {
    Decoded d;
    RecordingSink sink(d);
    std::vector<std::uint8_t> window_bytes(65536);
    OutputWindow window(window_bytes, sink);
    auto unpacker = std::make_unique<Unpacker>();
    std::size_t at = 0;
    for (;;) {
        ++d.reads;
        const std::size_t count = std::min(next_chunk_size(at), stream.size() - at);
        if (count == 0) {
            d.clean_end = unpacker->ends_cleanly();
            return d;
        }
        d.result = unpacker->feed(stream.subspan(at, count), window);
        at += count;
        window.end_chunk();
        if (d.result != FeedResult::MORE) return d;
    }
}

inline Decoded decode_in_chunks_of(std::span<const std::uint8_t> stream, std::size_t chunk = 32768) {
    // The offset is ignored, so every read asks for the same size.
    return decode_in_chunks(stream, [chunk](std::size_t) { return chunk; });
}

}  // namespace unpack::testing
