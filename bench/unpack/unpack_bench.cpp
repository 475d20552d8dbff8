// Decode speed in MB/s of output for two kinds of data, the installer's
// decoder next to zlib's inflate of the same data deflated at level 9;
// both write into a 64 KiB window that is handed on as it fills. The
// counters give each packed size as a share of the data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/data/bench_data.h"
#include "tools/korpack/stream_packer.h"
#include "unpack/output_window.h"
#include "unpack/unpacker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t DATA_SIZE = 8 << 20;
// Input is fed to the unpacker in pieces of this size, so the 8 MiB of data never has to arrive as
// one call.
constexpr std::size_t CHUNK = 32768;
constexpr std::size_t WINDOW = 65536;

struct Kind {
    Bytes data;
    Bytes packed;
    Bytes deflated;
};

// Packs the same data both ways up front, so that the benchmarks time decoding alone. Throws when
// zlib fails.
Kind make_kind(Bytes data) {
    Kind k;
    k.packed = korpack::pack_stream(data);
    // compressBound gives the largest size the result can have. compress2 then replaces size with
    // the real length, and the second resize trims the buffer to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    k.deflated.resize(size);
    if (compress2(k.deflated.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("deflate failed");
    k.deflated.resize(size);
    // Moved last, since both packers read data before this.
    k.data = std::move(data);
    return k;
}

// Both kinds are made on the first call and kept until the program ends, so the returned reference
// stays valid. The benchmarks call this before their timed loops.
const Kind& kind(int which) {
    static const Kind kinds[] = {
        make_kind(bench_data::make(bench_data::Kind::TEXT, DATA_SIZE)),
        make_kind(bench_data::make(bench_data::Kind::GAME, DATA_SIZE)),
    };
    return kinds[which];
}

// Same order as the array in kind(): the benchmark argument indexes both.
const char* const KIND_NAMES[] = {"text", "game"};

// Discards the output and counts its bytes, which is enough to check the unpacked size.
// DoNotOptimize keeps the compiler from dropping the work that produced them.
class CountingSink final : public unpack::OutputSink {
  public:
    std::size_t total = 0;
    void write(unpack::ConstBuffer bytes) override {
        total += bytes.size();
        benchmark::DoNotOptimize(bytes.host_bytes().data());
    }
};

// Speed is counted in unpacked bytes for both decoders, so their MB/s can be compared even though
// their packed sizes differ.
void report(benchmark::State& state, const Kind& k, std::size_t packed_size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k.data.size()));
    state.counters["packed_%"] =
        100.0 * static_cast<double>(packed_size) / static_cast<double>(k.data.size());
    state.SetLabel(KIND_NAMES[state.range(0)]);
}

void unpack_stream(benchmark::State& state) {
    const Kind& k = kind(static_cast<int>(state.range(0)));
    Bytes window_bytes(WINDOW);
    auto unpacker = std::make_unique<unpack::Unpacker>();
    for (auto _ : state) {
        // Sink, window and unpacker state start afresh in each iteration, so total covers exactly
        // one pass over the stream.
        CountingSink sink;
        unpack::OutputWindow window(window_bytes, sink);
        *unpacker = unpack::Unpacker{};
        std::span<const std::uint8_t> rest(k.packed);
        while (!rest.empty()) {
            const std::span<const std::uint8_t> chunk = rest.first(std::min(rest.size(), CHUNK));
            rest = rest.subspan(chunk.size());
            const unpack::FeedResult r = unpacker->feed(chunk, window);
            window.end_chunk();
            // Any result but MORE stops the feeding, whether good or bad; the size check after the
            // loop catches output that is too short or too long.
            if (r != unpack::FeedResult::MORE) break;
        }
        if (sink.total != k.data.size()) state.SkipWithError("wrong output size");
    }
    report(state, k, k.packed.size());
}

void inflate_stream(benchmark::State& state) {
    const Kind& k = kind(static_cast<int>(state.range(0)));
    Bytes window(WINDOW);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(k.deflated.data());
        // inflate gets the whole input at once; only its output is split up, by the window.
        z.avail_in = static_cast<uInt>(k.deflated.size());
        std::size_t total = 0;
        int r = Z_OK;
        // inflate returns Z_OK while there is more to do, so each turn offers the whole window
        // again. The loop ends at Z_STREAM_END or on an error, and the check below tells them
        // apart.
        while (r == Z_OK) {
            z.next_out = window.data();
            z.avail_out = static_cast<uInt>(window.size());
            r = inflate(&z, Z_NO_FLUSH);
            // avail_out is what inflate left unused: with 1,000 bytes left, 64,536 are added.
            total += window.size() - z.avail_out;
            benchmark::DoNotOptimize(window.data());
        }
        inflateEnd(&z);
        if (r != Z_STREAM_END || total != k.data.size()) state.SkipWithError("inflate failed");
    }
    report(state, k, k.deflated.size());
}

// The arguments 0 and 1 pick text and game. A further kind needs an entry in kinds and in
// KIND_NAMES as well as a wider range on both benchmarks.
BENCHMARK(unpack_stream)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(inflate_stream)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
