// How the host build reads and sums a file: a refill fills the whole
// buffer in one bulk read, a filled buffer is added with SSE2 (AVX2 where
// the processor has it), and the rest of a file goes through the machine's
// bulk read to the end, which may hand its blocks over in any order and
// from several threads. A machine without bulk paths gets reads of 3Fh.
#include <atomic>
#include <cstddef>
#include <span>

// Every x86-64 processor has SSE2, and the sums take 64-bit lanes out with
// moves only x86-64 has: other hosts add a byte at a time.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "checktable/buffered_stream.h"
#include "checktable/file_sum.h"
#include "checktable/sum_loop.h"
#include "dos/host/bulk/bulk_io.h"

namespace checktable {

namespace {

using Total = std::uint64_t;

#if defined(__x86_64__)
// With AVX2, where the processor has it: twice the bytes per add, which
// keeps the sum well behind the reads. Returns the total of the whole
// 128-byte steps and leaves the rest to the caller.
__attribute__((target("avx2"))) std::uint64_t wide_total(const std::uint8_t*& p, std::size_t& n) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (; n >= 128; p += 128, n -= 128) {
        a0 = _mm256_add_epi64(a0,
                              _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), zero));
        a1 = _mm256_add_epi64(
            a1, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), zero));
        a2 = _mm256_add_epi64(
            a2, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64)), zero));
        a3 = _mm256_add_epi64(
            a3, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96)), zero));
    }
    const __m256i all = _mm256_add_epi64(_mm256_add_epi64(a0, a1), _mm256_add_epi64(a2, a3));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}
#endif

// The plain byte total of a span; only its low 16 bits matter.
Total byte_total(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    Total total = 0;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) total += wide_total(p, n);
    // psadbw against zero adds each 8 bytes into a 64-bit lane; four
    // accumulators keep the adds independent.
    const __m128i zero = _mm_setzero_si128();
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (; n >= 64; p += 64, n -= 64) {
        a0 = _mm_add_epi64(a0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
        a1 = _mm_add_epi64(a1, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), zero));
        a2 = _mm_add_epi64(a2, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), zero));
        a3 = _mm_add_epi64(a3, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), zero));
    }
    const __m128i all = _mm_add_epi64(_mm_add_epi64(a0, a1), _mm_add_epi64(a2, a3));
    total += static_cast<std::uint64_t>(_mm_cvtsi128_si64(all)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
#endif
    for (; n > 0; ++p, --n) total += *p;
    return total;
}

// The blocks of a file as the machine hands them over, in any order and
// from several threads at once. The last byte, counted twice, is the one that
// ends the block reaching furthest.
class SumSink final : public dos::host::BlockSink {
  public:
    void take(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return;
        total_.fetch_add(byte_total(bytes), std::memory_order_relaxed);
        // The block's end above its last byte: the largest mark is the
        // file's last byte.
        const std::uint64_t mark = ((offset + bytes.size()) << 8) | bytes.back();
        std::uint64_t seen = last_.load(std::memory_order_relaxed);
        while (seen < mark && !last_.compare_exchange_weak(seen, mark, std::memory_order_relaxed)) {
        }
    }
    // Read once the machine is done, when every take has finished.
    [[nodiscard]] std::uint16_t sum() const {
        return static_cast<std::uint16_t>(total_.load(std::memory_order_relaxed) +
                                          (last_.load(std::memory_order_relaxed) & 0xFF));
    }

  private:
    std::atomic<Total> total_{0};
    std::atomic<std::uint64_t> last_{0};
};

// The bulk read counts its offsets from where it starts reading, which is
// behind what the stream had read ahead.
class AfterReadAhead final : public dos::host::BlockSink {
  public:
    AfterReadAhead(dos::host::BlockSink& sink, std::uint64_t ahead) : sink_(sink), ahead_(ahead) {}
    void take(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        sink_.take(ahead_ + offset, bytes);
    }

  private:
    dos::host::BlockSink& sink_;
    std::uint64_t ahead_;
};

}  // namespace

bool fill_buffer(dos::Machine& machine, std::uint16_t handle, std::span<std::uint8_t> buffer,
                 std::size_t& count) {
    if (dos::host::BulkIo* bulk = dos::host::bulk_io_of(machine)) {
        const dos::host::BlockRead result = bulk->read_block(handle, buffer);
        count = result.count;
        return !result.carry;
    }
    const dos::Result result = machine.read(handle, buffer);
    count = result.value;
    return result.ok();
}

SumResult file_sum(BufferedStream& stream) {
    if (stream.eof()) return {false, 0};
    dos::host::BulkIo* bulk = dos::host::bulk_io_of(stream.machine());
    if (bulk == nullptr) return sum_buffered<Total>(stream, byte_total);
    SumSink sink;
    std::span<const std::uint8_t> ahead;
    if (!stream.take_rest(ahead)) return {true, sink.sum()};
    // Handed on before the machine reads over it.
    if (!ahead.empty()) sink.take(0, ahead);
    AfterReadAhead behind(sink, ahead.size());
    const bool read = !bulk->read_to_end(stream.handle(), stream.buffer(), behind).carry;
    stream.rest_read(read);
    return {!read, sink.sum()};
}

}  // namespace checktable
