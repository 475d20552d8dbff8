#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/unpack/decode_harness.h"
#include "tests/support/sample_data.h"
#include "tools/korpack/korval_dat.h"
#include "tools/korpack/run_coder.h"
#include "tools/korpack/stream_packer.h"
#include "unpack/packed_stream.h"

namespace korpack {
namespace {

using unpack::testing::Bytes;
using unpack::testing::decode_in_chunks;
using unpack::testing::decode_in_chunks_of;

// Every byte value in use, with repeated pairs among them, so codes can
// only be had by escaping literals.
Bytes every_byte_in_use(std::size_t size) {
    Bytes out;
    std::uint32_t x = 12345;
    while (out.size() < size) {
        x = x * 1103515245 + 12345;
        const auto a = static_cast<std::uint8_t>(x >> 16);
        for (int k = 0; k < 6; ++k) out.push_back(static_cast<std::uint8_t>(a + k * 3));
        out.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    out.resize(size);
    return out;
}

Bytes alternating(std::size_t size) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = i % 2 != 0 ? 0x80 : 0x00;
    return out;
}

struct Sample {
    const char* name;
    Bytes data;
    double at_most;  // packed size as a share of the data, at most
};

std::vector<Sample> samples() {
    return {
        {"empty", {}, 100},
        {"one byte", {0x00}, 100},
        {"end and break codes as data", {0x00, 0x80, 0x80, 0x00, 0x40, 0x00}, 100},
        {"noise", sample_data::noise(300000), 1.01},
        {"text", sample_data::text(600000), 0.60},
        {"runs", sample_data::runs(600000), 0.10},
        {"pairs", sample_data::pairs(400000), 0.30},
        {"every byte in use", every_byte_in_use(200000), 0.90},
        {"one long run", Bytes(100001, 0x41), 0.01},
        {"runs of pairs", alternating(70000), 0.05},
    };
}

TEST(KorpackRoundTrip, UnpacksToTheDataPacked) {
    for (const Sample& s : samples()) {
        PackStats stats;
        const Bytes stream = pack_stream(s.data, {}, &stats);
        const auto d = decode_in_chunks_of(stream);
        EXPECT_EQ(d.output, s.data) << s.name;
        EXPECT_EQ(d.end, unpack::StreamEnd::END_CODE) << s.name;
        EXPECT_LE(static_cast<double>(stream.size()), s.at_most * static_cast<double>(s.data.size()) + 3)
            << s.name;
    }
}

// Whatever the run thresholds tried, down to every byte a repeat and to
// none at all, the stream unpacks to the data; trying more never packs worse.
TEST(KorpackRoundTrip, AnyRunThresholdsUnpack) {
    Bytes data = sample_data::runs(40000);
    const Bytes text = sample_data::text(40000);
    data.insert(data.end(), text.begin(), text.end());
    const std::vector<std::vector<std::size_t>> choices = {{}, {0}, {1}, {2}, {64}, {2, 64}, {2, 2, 64}};
    std::vector<std::size_t> sizes;
    for (const auto& min_repeats : choices) {
        PackOptions options;
        options.min_repeats = min_repeats;
        const Bytes stream = pack_stream(data, options);
        EXPECT_EQ(decode_in_chunks_of(stream).output, data) << min_repeats.size();
        sizes.push_back(stream.size());
    }
    EXPECT_LE(sizes[5], std::min(sizes[3], sizes[4]));
}

// Codes that are also literal bytes need the escape byte; that only
// happens when every byte is in use.
TEST(KorpackRoundTrip, EscapesLiteralsWhenNoByteIsFree) {
    const Bytes data = every_byte_in_use(65536);
    PackStats stats;
    const Bytes stream = pack_stream(data, {}, &stats);
    EXPECT_GT(stats.definitions, 0u);
    EXPECT_EQ(decode_in_chunks_of(stream).output, data);
}

TEST(KorpackRoundTrip, WhereTheReadsEndMakesNoDifference) {
    const Bytes data = sample_data::text(120000);
    const Bytes stream = pack_stream(data, {.min_block_size = 4096, .max_block_size = 16384});
    for (std::size_t chunk : {1u, 3u, 1000u, 4093u, 32768u}) {
        EXPECT_EQ(decode_in_chunks_of(stream, chunk).output, data) << chunk;
    }
    // Uneven reads too, as a pipe or a floppy might give them.
    std::size_t n = 0;
    EXPECT_EQ(decode_in_chunks(stream, [&n](std::size_t) { return 1 + (n++ * 7919) % 5000; }).output, data);
}

TEST(KorpackRoundTrip, BlocksFollowTheData) {
    // Noise then text: the noise goes in blocks without pairs.
    Bytes data = sample_data::noise(32768);
    const Bytes text = sample_data::text(32768);
    data.insert(data.end(), text.begin(), text.end());
    PackStats stats;
    const Bytes stream = pack_stream(data, {}, &stats);
    EXPECT_GE(stats.blocks, 2u);
    EXPECT_LE(stats.definitions, 255 * stats.blocks);
    EXPECT_EQ(decode_in_chunks_of(stream).output, data);
}

// Packing a window at a time gives the stream that packing all at once
// gives, wherever the input's reads end, and the stream unpacks.
TEST(KorpackRoundTrip, WindowsMakeTheSameStreamAsOnePiece) {
    const PackOptions whole{.min_block_size = 1024, .max_block_size = 16384, .window_size = 1 << 24};
    PackOptions windowed = whole;
    windowed.window_size = 65536;
    Bytes mixed = sample_data::text(100000);
    const Bytes runs = sample_data::runs(100000);
    mixed.insert(mixed.end(), runs.begin(), runs.end());
    for (std::size_t size : {0, 1, 65535, 65536, 65537, 131072, 200000}) {
        const Bytes data(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(size));
        const Bytes expected = pack_stream(data, whole);
        std::size_t at = 0;
        std::size_t reads = 0;
        Bytes stream;
        std::size_t writes = 0;
        pack_stream(
            [&](std::span<std::uint8_t> into) {
                const std::size_t n = std::min({into.size(), data.size() - at, 1 + (reads++ * 7919) % 30000});
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
                at += n;
                return n;
            },
            [&](std::span<const std::uint8_t> bytes) {
                stream.insert(stream.end(), bytes.begin(), bytes.end());
                ++writes;
            },
            windowed);
        EXPECT_EQ(stream, expected) << "size " << size;
        EXPECT_EQ(writes, std::max<std::size_t>(1, (size + 65535) / 65536)) << "size " << size;
        EXPECT_EQ(decode_in_chunks_of(stream).output, data) << "size " << size;
    }
}

TEST(KorpackRunCoder, CommandsForRunsAndLiterals) {
    struct Case {
        Bytes data;
        Bytes commands;
    };
    const Case cases[] = {
        {Bytes(16, 0x41), {0x90, 0x41}},
        {Bytes(15, 0x41),
         {0x0F, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}},
        {Bytes(64, 0x41), {0xC0, 0x40, 0x41}},
        {Bytes(16383 + 5, 0x41), {0xFF, 0xFF, 0x41, 0x85, 0x41}},
    };
    for (const Case& c : cases) {
        Bytes commands;
        EXPECT_EQ(encode_runs(c.data, 16, commands), c.data.size() >= 16 ? c.data.size() : SIZE_MAX);
        EXPECT_EQ(commands, c.commands);
    }
    // The shortest run made a repeat: any threshold up to it codes alike.
    const Bytes mixed = {1, 2, 2, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6};
    for (const auto& [min_repeat, shortest] :
         {std::pair<std::size_t, std::size_t>{2, 3}, {4, 5}, {6, 8}, {9, SIZE_MAX}}) {
        Bytes commands;
        EXPECT_EQ(encode_runs(mixed, min_repeat, commands), shortest) << min_repeat;
        Bytes alike;
        encode_runs(mixed, shortest == SIZE_MAX ? 100 : shortest, alike);
        EXPECT_EQ(alike, commands) << min_repeat;
    }
    Bytes literal(100, 0x41);
    for (std::size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<std::uint8_t>(i);
    Bytes commands;
    encode_runs(literal, 16, commands);
    ASSERT_EQ(commands.size(), 102u);
    EXPECT_EQ(commands[0], 0x40);
    EXPECT_EQ(commands[1], 100);
}

// The installer's locate step over a file held in memory; false when a
// header field is cut short.
bool locate_in(const Bytes& file, unpack::StreamPosition& where) {
    std::size_t reads = 0;
    const std::function<std::size_t(std::size_t)> whole = [](std::size_t) { return std::size_t{65535}; };
    unpack::testing::MemoryInput input(file, whole, reads);
    std::array<std::uint8_t, unpack::HEADER_FIELD_SIZE> field{};
    return unpack::locate_packed_stream(input, field, where);
}

TEST(KorvalDat, HeaderFields) {
    const Bytes dat = make_korval_dat(sample_data::text(1000));
    unpack::StreamPosition where;
    ASSERT_TRUE(locate_in(dat, where));
    EXPECT_EQ(where.locator, 0);
    EXPECT_EQ(where.offset, 12u);
    EXPECT_EQ(decode_in_chunks_of(std::span(dat).subspan(12)).output, sample_data::text(1000));
    EXPECT_FALSE(locate_in(Bytes{0, 0, 0}, where));
    EXPECT_FALSE(locate_in(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 12, 0}, where));
}

}  // namespace
}  // namespace korpack
