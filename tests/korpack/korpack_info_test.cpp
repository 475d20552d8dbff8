// korpack info's figures come from the pair tables alone; they must be
// what unpacking the same file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ios>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "tests/support/sample_data.h"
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
        EXPECT_EQ(split.state(), whole.state()) << seed;
    }
}

// One block: codes[0] = (left, right), each further code the pair of the
// one before, so the last expands to 2^(levels-1) copies of the first;
// then the end code and one byte after it.
Bytes doubling(const Bytes& codes, std::uint8_t left = 0x81, std::uint8_t right = 0x41) {
    Bytes stream = {static_cast<std::uint8_t>(codes.size()), 0xFF, codes[0], left, right};
    for (std::size_t k = 1; k < codes.size(); ++k) {
        for (std::uint8_t b : {codes[k], codes[k - 1], codes[k - 1]}) stream.push_back(b);
    }
    for (std::uint8_t b : {codes.back(), std::uint8_t{0x00}, std::uint8_t{0x00}}) stream.push_back(b);
    return wrap_stream(stream);
}

Bytes codes_from(std::uint8_t first, std::size_t count) {
    Bytes codes;
    for (std::size_t k = 0; k < count; ++k) codes.push_back(static_cast<std::uint8_t>(first + k));
    return codes;
}

// Block breaks and empty runs output nothing; many of them behind one
// packed byte end as the unpacker ends them, whatever its limit.
TEST(KorpackInfo, AgreesWithUnpackingOnCommandsWithoutOutput) {
    struct Case {
        const char* name;
        Bytes dat;
    };
    // 0xD0 = (0xC0, 0x00), 0xD1 = (0xD0, 0x41): a repeat of 0 bytes.
    Bytes empty_repeat = doubling(codes_from(0xD1, 10), 0xD0, 0x41);
    const Bytes first = {0xD0, 0xC0, 0x00};
    empty_repeat[12] = static_cast<std::uint8_t>(empty_repeat[12] + 1);
    empty_repeat.insert(empty_repeat.begin() + 14, first.begin(), first.end());
    const Case cases[] = {
        {"256 block breaks", doubling(codes_from(0xC1, 8), 0x80, 0x80)},
        {"1024 block breaks", doubling(codes_from(0xC1, 10), 0x80, 0x80)},
        {"breaks between output", doubling(codes_from(0xC1, 10), 0x80, 0x81)},
        {"long literals of length 0", doubling(codes_from(0xC1, 10), 0x40, 0x00)},
        {"empty repeats", empty_repeat},
    };
    for (const Case& c : cases) expect_same(measured(c.dat), unpacked(c.dat), c.name);
}

TEST(KorpackInfo, TablesThatDoubleAtEachLevelAnswerAtOnce) {
    const UnpackReport report = measured(doubling(codes_from(0xC1, 60)));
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

// A file whose reads fail with errno set once `good` bytes are taken, as a
// failing disk does; the stream takes the throw as a read error (badbit).
class FailingFile final : public std::streambuf {
  public:
    FailingFile(Bytes bytes, std::size_t good, int error)
        : bytes_(std::move(bytes)), good_(good), error_(error) {}

  protected:
    int_type underflow() override {
        if (at_ >= good_) {
            errno = error_;
            throw std::ios_base::failure("read");
        }
        if (at_ >= bytes_.size()) return traits_type::eof();
        one_ = static_cast<char>(bytes_[at_++]);
        setg(&one_, &one_, &one_ + 1);
        return traits_type::to_int_type(one_);
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::end ? static_cast<off_type>(bytes_.size())
                                                          : static_cast<off_type>(at_) - (egptr() - gptr());
        return seekpos(pos_type(base + off), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
        at_ = std::min(static_cast<std::size_t>(pos), bytes_.size());
        setg(nullptr, nullptr, nullptr);
        return pos_type(static_cast<off_type>(at_));
    }

  private:
    Bytes bytes_;
    std::size_t good_;
    int error_;
    std::size_t at_ = 0;
    char one_ = 0;
};

// Both readers keep why a read failed, in the header fields and in the stream.
TEST(DatReadError, KeepsTheReadsErrno) {
    const Bytes dat = make_korval_dat(sample_data::text(5000));
    for (const std::size_t good : {std::size_t{4}, std::size_t{100}}) {
        for (const int error : {EOVERFLOW, ESTALE}) {
            FailingFile for_measure(dat, good, error);
            std::istream measured_in(&for_measure);
            const UnpackReport m = measure_dat(measured_in);
            EXPECT_EQ(m.outcome, UnpackOutcome::READ_FAILED) << good;
            EXPECT_EQ(m.read_error, error) << good;

            FailingFile for_unpack(dat, good, error);
            std::istream unpack_in(&for_unpack);
            const UnpackReport u = unpack_dat(unpack_in, [](std::span<const std::uint8_t>) {});
            EXPECT_EQ(u.outcome, UnpackOutcome::READ_FAILED) << good;
            EXPECT_EQ(u.read_error, error) << good;
        }
    }
}

}  // namespace
}  // namespace korpack
