// The packed-stream decoder, fed in chunks whose sizes the input chooses.
// Each chunk is copied into an allocation of exactly its size and the
// window is exactly the installer's, so AddressSanitizer sees any byte read
// or written outside them. The same stream fed in one piece must give the
// same bytes and the same ending: where chunks end never matters.
//
// Input: byte 0 gives how many chunk sizes follow (1 to 8, taken in turn),
// then those size bytes, then the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "unpack/output_window.h"
#include "unpack/unpacker.h"

namespace {

constexpr std::size_t WINDOW_SIZE = 65536;
// Nested pairs can stand for more output than any disk holds; a run is cut
// off once this much has been written, which both runs reach alike.
constexpr std::size_t OUTPUT_BUDGET = std::size_t{1} << 20;

struct BudgetSpent {};

class CheckingSink final : public unpack::OutputSink {
  public:
    explicit CheckingSink(std::span<const std::uint8_t> window) : window_(window) {}

    void write(unpack::ConstBuffer buffer) override {
        const std::span<const std::uint8_t> bytes = buffer.host_bytes();
        if (bytes.size() > unpack::WRITE_SIZE) std::abort();
        if (!bytes.empty() && (bytes.data() < window_.data() ||
                               bytes.data() + bytes.size() > window_.data() + window_.size())) {
            std::abort();
        }
        const std::size_t kept = std::min(bytes.size(), OUTPUT_BUDGET - output_.size());
        output_.insert(output_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
        if (kept < bytes.size()) throw BudgetSpent{};
    }

    [[nodiscard]] std::vector<std::uint8_t>& output() { return output_; }

  private:
    std::span<const std::uint8_t> window_;
    std::vector<std::uint8_t> output_;
};

struct Outcome {
    bool budget_spent = false;
    unpack::FeedResult result = unpack::FeedResult::MORE;
    unpack::PairState state = unpack::PairState::COUNT;
    std::uint32_t blocks = 0;
    std::uint32_t stream_bytes = 0;
    std::vector<std::uint8_t> output;
};

// 1 to 127 bytes as they are, 0 the installer's 32 KiB, above 127 steps of 256.
std::size_t chunk_size(std::uint8_t code) {
    if (code == 0) return 32768;
    if (code < 128) return code;
    return static_cast<std::size_t>(code - 127) * 256;
}

Outcome decode(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> sizes) {
    auto unpacker = std::make_unique<unpack::Unpacker>();
    std::vector<std::uint8_t> window(WINDOW_SIZE);
    CheckingSink sink(window);
    unpack::OutputWindow out(window, sink);
    Outcome outcome;
    try {
        std::size_t at = 0;
        std::size_t turn = 0;
        while (at < stream.size()) {
            std::size_t size = stream.size() - at;
            if (!sizes.empty()) size = std::min(size, chunk_size(sizes[turn++ % sizes.size()]));
            const auto chunk = std::make_unique<std::uint8_t[]>(size);
            std::memcpy(chunk.get(), stream.data() + at, size);
            at += size;
            outcome.result = unpacker->feed(std::span<const std::uint8_t>(chunk.get(), size), out);
            out.end_chunk();
            if (outcome.result != unpack::FeedResult::MORE) break;
        }
    } catch (const BudgetSpent&) {
        outcome.budget_spent = true;
    }
    outcome.state = unpacker->state();
    outcome.blocks = unpacker->blocks();
    outcome.stream_bytes = unpacker->stream_bytes();
    outcome.output = std::move(sink.output());
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t size_count = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
    const std::span<const std::uint8_t> sizes(data + 1, size_count);
    const std::span<const std::uint8_t> stream(data + 1 + size_count, size - 1 - size_count);

    const Outcome chunked = decode(stream, sizes);
    const Outcome whole = decode(stream, {});
    if (chunked.budget_spent || whole.budget_spent) {
        // Both cut off at the same byte of output, with the same bytes before it.
        if (chunked.budget_spent != whole.budget_spent || chunked.output != whole.output) std::abort();
        return 0;
    }
    if (chunked.result != whole.result || chunked.state != whole.state || chunked.blocks != whole.blocks ||
        chunked.stream_bytes != whole.stream_bytes || chunked.output != whole.output) {
        std::abort();
    }
    if (chunked.stream_bytes > stream.size()) std::abort();
    return 0;
}
