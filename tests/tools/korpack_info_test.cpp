// korpack info's figures come from the pair tables alone; they must be
// what unpacking the same file gives.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "tests/tools/sample_data.h"
#include "tools/korpack/dat_info.h"
#include "tools/korpack/dat_unpacker.h"
#include "tools/korpack/expanded_length.h"
#include "tools/korpack/korval_dat.h"
#include "tools/korpack/stream_packer.h"

namespace korpack {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

UnpackReport measured(const Bytes& dat) {
    std::istringstream in(as_text(dat));
    return measure_dat(in);
}

UnpackReport unpacked(const Bytes& dat) {
    std::istringstream in(as_text(dat));
    return unpack_dat(in, [](std::span<const std::uint8_t>) {});
}

void expect_same(const UnpackReport& got, const UnpackReport& want, const std::string& name) {
    EXPECT_EQ(got.outcome, want.outcome) << name;
    EXPECT_EQ(got.output_bytes, want.output_bytes) << name;
    EXPECT_EQ(got.stream_bytes, want.stream_bytes) << name;
    EXPECT_EQ(got.blocks, want.blocks) << name;
    EXPECT_EQ(got.definitions, want.definitions) << name;
    EXPECT_EQ(got.end_code, want.end_code) << name;
    EXPECT_EQ(got.locator, want.locator) << name;
    EXPECT_EQ(got.stream_offset, want.stream_offset) << name;
}

// Any byte string is a stream. Over a small alphabet of codes, commands
// and lengths, random ones define nested, redefined and looping pairs,
// break blocks, escape, and end anywhere.
Bytes random_stream(std::uint32_t seed) {
    std::mt19937 rng(seed);
    static const Bytes alphabet = {0x00, 0x01, 0x02, 0x03, 0x05, 0x40, 0x41, 0x42, 0x80, 0x81, 0x83,
                                   0xC0, 0xC1, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xFF};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    Bytes stream;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 300)(rng);
    for (std::size_t i = 0; i < size; ++i) {
        // Small block counts keep the definitions coming in whole blocks.
        stream.push_back(i == 0 || stream.back() == 0x80 ? static_cast<std::uint8_t>(rng() % 9)
                                                         : alphabet[pick(rng)]);
    }
    return stream;
}

TEST(KorpackInfo, AgreesWithUnpackingOnPackedData) {
    const std::vector<std::pair<const char*, Bytes>> samples = {
        {"empty", {}},
        {"text", sample_data::text(200000)},
        {"runs", sample_data::runs(200000)},
        {"pairs", sample_data::pairs(200000)},
        {"noise", sample_data::noise(70000)},
    };
    for (const auto& [name, data] : samples) {
        const Bytes dat = make_korval_dat(data);
        const UnpackReport report = measured(dat);
        EXPECT_EQ(report.output_bytes, data.size()) << name;
        expect_same(report, unpacked(dat), name);
    }
}

TEST(KorpackInfo, AgreesWithUnpackingOnArbitraryStreams) {
    for (std::uint32_t seed = 0; seed < 20000; ++seed) {
        const Bytes dat = wrap_stream(random_stream(seed));
        expect_same(measured(dat), unpacked(dat), "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(KorpackInfo, WhereTheChunksEndMakesNoDifference) {
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        const Bytes stream = random_stream(seed);
        ExpandedLength whole;
        const unpack::FeedResult at_once = whole.feed(stream);
        ExpandedLength split;
        unpack::FeedResult in_pieces = unpack::FeedResult::MORE;
        for (std::size_t at = 0; at < stream.size() && in_pieces == unpack::FeedResult::MORE;) {
            const std::size_t size = std::min<std::size_t>(1 + (seed + at) % 5, stream.size() - at);
            in_pieces = split.feed(std::span(stream).subspan(at, size));
            at += size;
        }
        EXPECT_EQ(in_pieces, at_once) << seed;
        EXPECT_EQ(split.output_bytes(), whole.output_bytes()) << seed;
        EXPECT_EQ(split.stream_bytes(), whole.stream_bytes()) << seed;
        EXPECT_EQ(split.ends_cleanly(), whole.ends_cleanly()) << seed;
    }
}

// One block: code[0] = (0x81, 0x41), a repeat of one byte, and each
// further code the pair of the one before, so the last expands to
// 2^(levels-1) repeats; then the end code and one byte after it.
Bytes doubling(const Bytes& codes) {
    Bytes stream = {static_cast<std::uint8_t>(codes.size()), 0xFF, codes[0], 0x81, 0x41};
    for (std::size_t k = 1; k < codes.size(); ++k) {
        stream.insert(stream.end(), {codes[k], codes[k - 1], codes[k - 1]});
    }
    stream.insert(stream.end(), {codes.back(), 0x00, 0x00});
    return wrap_stream(stream);
}

TEST(KorpackInfo, TablesThatDoubleAtEachLevelAnswerAtOnce) {
    Bytes sixty;
    for (std::uint8_t code = 0xC1; sixty.size() < 60; ++code) sixty.push_back(code);
    const UnpackReport report = measured(doubling(sixty));
    EXPECT_EQ(report.outcome, UnpackOutcome::DONE);
    EXPECT_TRUE(report.end_code);
    EXPECT_EQ(report.output_bytes, std::uint64_t{1} << 59);
    EXPECT_EQ(report.definitions, 60u);
    EXPECT_EQ(report.stream_bytes, 2u + 3u * 60u + 2u);

    // Deeper than 64 bits can count: the figure stays at the top.
    Bytes deep;
    for (unsigned code = 1; deep.size() < 250; ++code) {
        if (code != 0x41 && code != 0x81) deep.push_back(static_cast<std::uint8_t>(code));
    }
    EXPECT_EQ(measured(doubling(deep)).output_bytes, ExpandedLength::MOST_OUTPUT);
}

}  // namespace
}  // namespace korpack
