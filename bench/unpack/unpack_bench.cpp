// Decode speed in MB/s of output on every data set (the real ones first),
// the installer's decoder in process next to zlib's inflate of the same
// data deflated at level 9; both write into a 64 KiB window that is handed
// on as it fills. Without a process, its reads and its writes, this is
// the per-byte speed the whole-program bench's 64 MiB figures come from.
// The counters give each packed size as a share of the data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/data/data_set.h"
#include "bench/peer/peer_run.h"
#include "tools/korpack/stream_packer.h"
#include "unpack/output_window.h"
#include "unpack/unpacker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t DATA_SIZE = 16 << 20;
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

// The set's bytes, as the whole-program benches write them.
Bytes set_bytes(bench_data::Set set) {
    const peer_run::ScratchDir scratch("unpack-bench");
    const std::filesystem::path path = scratch.path() / "data";
    if (!bench_data::write_set(set, DATA_SIZE, path).written)
        throw std::runtime_error("cannot write a data set");
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Made when first asked for: the real sets take a while to gather.
const Kind& kind(int which) {
    static std::unique_ptr<Kind> kinds[std::size(bench_data::SETS)];
    auto& k = kinds[which];
    if (!k) k = std::make_unique<Kind>(make_kind(set_bytes(bench_data::SETS[which])));
    return *k;
}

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

void report(benchmark::State& state, const Kind& k, std::size_t packed_size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * k.data.size()));
    state.counters["packed_%"] =
        100.0 * static_cast<double>(packed_size) / static_cast<double>(k.data.size());
    state.SetLabel(std::string(bench_data::set_name(bench_data::SETS[state.range(0)])));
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

constexpr int LAST_SET = static_cast<int>(std::size(bench_data::SETS)) - 1;
BENCHMARK(unpack_stream)->DenseRange(0, LAST_SET)->Unit(benchmark::kMillisecond);
BENCHMARK(inflate_stream)->DenseRange(0, LAST_SET)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
