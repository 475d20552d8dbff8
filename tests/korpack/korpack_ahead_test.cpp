// korpack unpack with a second decoder ahead must give what the decode in
// turn gives, byte for byte and with the same report, whatever the stream:
// packed data handed over many times, places that only look like a block's
// start, block breaks that leave the run layer inside a run, streams cut
// short, looping, or followed by junk.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample_data.h"
#include "tools/korpack/ahead_decoder.h"
#include "tools/korpack/block_start_search.h"
#include "tools/korpack/dat_unpacker.h"
#include "tools/korpack/korval_dat.h"

namespace korpack {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Small enough that some hundred KiB change hands many times.
constexpr AheadLimits SMALL{
    .output = 65536, .room_kept = 16384, .piece = 512, .lead = 16384, .search = 16384};

struct Unpacked {
    Bytes output;
    UnpackReport report;
};

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Unpacked in_turn(const Bytes& dat) {
    std::istringstream in(as_text(dat));
    Unpacked u;
    u.report = unpack_dat(in, [&](std::span<const std::uint8_t> bytes) {
        u.output.insert(u.output.end(), bytes.begin(), bytes.end());
    });
    return u;
}

Unpacked ahead(const Bytes& dat, const OpenAgain& open_again) {
    std::istringstream in(as_text(dat));
    Unpacked u;
    std::vector<std::uint8_t> window(unpack::WRITE_SIZE);
    u.report = unpack_dat_ahead(
        in, open_again, window,
        [&](std::span<const std::uint8_t> bytes) {
            u.output.insert(u.output.end(), bytes.begin(), bytes.end());
            return std::span<std::uint8_t>(window);
        },
        {}, SMALL);
    return u;
}

Unpacked ahead(const Bytes& dat) {
    const std::string text = as_text(dat);
    return ahead(dat, [&] { return std::make_unique<std::istringstream>(text); });
}

void expect_same(const Unpacked& got, const Unpacked& want, const std::string& name) {
    ASSERT_EQ(got.output.size(), want.output.size()) << name;
    EXPECT_TRUE(got.output == want.output) << name;
    EXPECT_EQ(got.report.outcome, want.report.outcome) << name;
    EXPECT_EQ(got.report.output_bytes, want.report.output_bytes) << name;
    EXPECT_EQ(got.report.stream_bytes, want.report.stream_bytes) << name;
    EXPECT_EQ(got.report.blocks, want.report.blocks) << name;
    EXPECT_EQ(got.report.definitions, want.report.definitions) << name;
    EXPECT_EQ(got.report.end_code, want.report.end_code) << name;
}

// Bytes that a search takes for a header: a count and that many distinct
// codes.
Bytes look_alike(std::mt19937& rng) {
    Bytes out = {200, 0x55};
    for (unsigned k = 0; k < 200; ++k) {
        out.insert(out.end(), {static_cast<std::uint8_t>(k + 40), static_cast<std::uint8_t>(rng()),
                               static_cast<std::uint8_t>(rng())});
    }
    return out;
}

// Blocks of many definitions, and blocks of none whose literal runs hold
// look-alike headers. A block with definitions has the codes 1 up to its
// count, below 0x80, and escape 0. Its body is one literal run (its command
// escaped) of codes, each standing for 0x01 and a byte above 0x80. Some
// end with the code that stands for a block break and a run of one byte,
// so that the run layer is inside a run where the next header begins. The
// next block's body then begins with 0x02, escaped, which fills that run;
// a decoder that started afresh there would read the 0x02 as a run of two
// over the body's command, and its codes as runs of one byte, and meet
// the block's end in step, with other output. Ends with the end code, or
// with a block whose code 1 names itself, met at once.
Bytes crafted_stream(std::uint32_t seed, bool looping = false) {
    std::mt19937 rng(seed);
    Bytes stream;
    bool run_open = false;  // the last block left a run of one byte open
    for (int b = 0; b < 60; ++b) {
        if (!run_open && rng() % 4 == 0) {
            // No definitions: the escape's place is skipped, and the raw
            // bytes go to the run layer as they stand.
            stream.insert(stream.end(), {0, 0});
            Bytes payload;
            while (payload.size() < 3000) {
                const Bytes fake = look_alike(rng);
                payload.insert(payload.end(), fake.begin(), fake.end());
                for (int k = 0; k < 200; ++k) payload.push_back(static_cast<std::uint8_t>(rng()));
            }
            stream.push_back(static_cast<std::uint8_t>(0x40 + (payload.size() >> 8)));
            stream.push_back(static_cast<std::uint8_t>(payload.size()));
            stream.insert(stream.end(), payload.begin(), payload.end());
            stream.push_back(0x80);
            continue;
        }
        const unsigned count = 96 + rng() % 32;
        // The break's code first, then the others downwards, so that 0x01
        // is no pair yet when a half names it: a literal half.
        stream.insert(stream.end(),
                      {static_cast<std::uint8_t>(count), 0, static_cast<std::uint8_t>(count), 0x80, 0x01});
        for (unsigned code = count - 1; code >= 1; --code) {
            stream.insert(stream.end(), {static_cast<std::uint8_t>(code), 0x01,
                                         static_cast<std::uint8_t>(0xF0 + code % 8)});
        }
        if (run_open) stream.insert(stream.end(), {0, 0x02});
        const std::size_t codes = 500 + rng() % 2000;
        stream.insert(stream.end(), {0, static_cast<std::uint8_t>(0x40 + (2 * codes >> 8)), 0,
                                     static_cast<std::uint8_t>(2 * codes)});
        for (std::size_t k = 0; k < codes; ++k)
            stream.push_back(static_cast<std::uint8_t>(1 + rng() % (count - 1)));
        run_open = rng() % 3 == 0;
        if (run_open) {
            stream.push_back(static_cast<std::uint8_t>(count));
        } else {
            stream.insert(stream.end(), {0, 0x80});
        }
    }
    if (looping) {
        stream.insert(stream.end(), {2, 9, 1, 0x41, 0x41, 1, 1, 0x41, 1});
        return stream;
    }
    if (run_open) {
        stream.insert(stream.end(), {0, 0, 0xFE, 0x00});
    } else {
        stream.insert(stream.end(), {0, 0, 0x00});
    }
    return stream;
}

TEST(KorpackAhead, PackedDataHandedOverManyTimesUnpacksAsInTurn) {
    for (const auto& [name, data] :
         {std::pair{"text", sample_data::text(3 << 20)}, std::pair{"pairs", sample_data::pairs(2 << 20)},
          std::pair{"runs", sample_data::runs(1 << 20)}}) {
        const Bytes dat = make_korval_dat(data);
        const Unpacked want = in_turn(dat);
        ASSERT_EQ(want.report.outcome, UnpackOutcome::DONE) << name;
        ASSERT_TRUE(want.output == data) << name;
        const Unpacked got = ahead(dat);
        expect_same(got, want, name);
        if (std::string(name) != "runs") {
            EXPECT_GT(got.report.ahead_bytes, 0u) << name;
        }
    }
}

TEST(KorpackAhead, LookAlikesAndBreaksInsideARunAreNeverTakenOver) {
    std::uint64_t taken = 0;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        const Bytes dat = wrap_stream(crafted_stream(seed));
        const Unpacked want = in_turn(dat);
        ASSERT_EQ(want.report.outcome, UnpackOutcome::DONE) << seed;
        const Unpacked got = ahead(dat);
        expect_same(got, want, "seed " + std::to_string(seed));
        taken += got.report.ahead_bytes;
    }
    // The clean breaks were taken over.
    EXPECT_GT(taken, 0u);
}

// Cut anywhere, or followed by look-alikes after the end code or after a
// block whose table loops: the same end, at the same raw byte.
TEST(KorpackAhead, EndsWhereTheDecodeInTurnEnds) {
    const Bytes whole = crafted_stream(7);
    std::mt19937 rng(8);
    std::vector<Bytes> streams;
    for (int k = 0; k < 8; ++k)
        streams.emplace_back(whole.begin(),
                             whole.begin() + static_cast<std::ptrdiff_t>(rng() % whole.size()));
    Bytes junk = whole;
    for (int k = 0; k < 40; ++k) {
        const Bytes fake = look_alike(rng);
        junk.insert(junk.end(), fake.begin(), fake.end());
    }
    streams.push_back(junk);
    Bytes looping = crafted_stream(7, true);
    looping.insert(looping.end(), junk.begin() + static_cast<std::ptrdiff_t>(whole.size()), junk.end());
    streams.push_back(looping);
    for (std::size_t k = 0; k < streams.size(); ++k) {
        const Bytes dat = wrap_stream(streams[k]);
        expect_same(ahead(dat), in_turn(dat), "stream " + std::to_string(k));
    }
}

TEST(KorpackAhead, WithoutASecondReaderDecodesInTurn) {
    const Bytes dat = make_korval_dat(sample_data::text(1 << 20));
    const Unpacked got = ahead(dat, [] { return std::unique_ptr<std::istream>(); });
    expect_same(got, in_turn(dat), "no second reader");
    EXPECT_EQ(got.report.ahead_bytes, 0u);
}

// The search finds the first place the rule holds for, with the codes
// from before the limit on, and a header not yet whole is not found.
TEST(BlockStartSearch, FindsTheFirstPlaceTheRuleHoldsFor) {
    std::mt19937 rng(9);
    BlockStartSearch search;
    for (int round = 0; round < 200; ++round) {
        Bytes bytes(1 + rng() % 3000);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() % (round % 2 == 0 ? 256 : 97));
        for (unsigned planted = rng() % 3; planted > 0; --planted) {
            const std::size_t count = 94 + rng() % 162;
            const std::size_t at = rng() % bytes.size();
            bytes[at] = static_cast<std::uint8_t>(count);
            for (std::size_t k = 0; k < count && at + 2 + 3 * k < bytes.size(); ++k) {
                bytes[at + 2 + 3 * k] = static_cast<std::uint8_t>((k * 7 + at) % 256);
            }
            if (rng() % 4 == 0 && at + 2 + 3 * 50 < bytes.size()) bytes[at + 2 + 3 * 50] = bytes[at + 2];
        }
        const std::size_t before = rng() % (bytes.size() + 1);
        std::optional<std::size_t> want;
        for (std::size_t q = 0; q < before && !want; ++q) {
            if (seems_block_start(std::span(bytes).subspan(q))) want = q;
        }
        EXPECT_EQ(search.first(bytes, before), want) << "round " << round;
    }
}

}  // namespace
}  // namespace korpack
