#include "unpack/unpacker.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unpack/decode_harness.h"

namespace unpack::testing {
namespace {

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes repeated(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

struct StreamCase {
    const char* name;
    Bytes stream;
    Bytes output;
};

// The format's own worked examples and the corners around them.
std::vector<StreamCase> stream_cases() {
    return {
        {"skipped escape byte after N=0", bytes({0x00, 0x02, 0x02, 0x41, 0x42, 0x00}), bytes({0x41, 0x42})},
        {"skipped escape byte has no meaning later", bytes({0x00, 0x41, 0x02, 0x41, 0x41, 0x00}),
         bytes({0x41, 0x41})},
        {"escape then escape, escape then code",
         bytes({0x01, 0xF0, 0x90, 0x41, 0x42, 0x04, 0xF0, 0xF0, 0xF0, 0x90, 0x90, 0x00}),
         bytes({0xF0, 0x90, 0x41, 0x42})},
        {"reference to a pair defined earlier",
         bytes({0x02, 0xFF, 0xA1, 0x61, 0x62, 0xA0, 0xA1, 0x63, 0x03, 0xA0, 0x00}),
         bytes({0x61, 0x62, 0x63})},
        {"redefinition reaches references, not literal halves",
         bytes({0x04, 0xFF, 0xA2, 0xA0, 0x64, 0xA1, 0x61, 0x62, 0xA0, 0xA1, 0x63, 0xA1, 0x70, 0x71, 0x05,
                0xA0, 0xA2, 0x00}),
         bytes({0x70, 0x71, 0x63, 0xA0, 0x64})},
        {"block break inside a pair, its run fed from the next block",
         bytes({0x01, 0xFF, 0x90, 0x80, 0x01, 0x90, 0x00, 0x00, 0x5A, 0x00}), bytes({0x5A})},
        {"long repeat of 0", bytes({0x00, 0x00, 0xC0, 0x00, 0x41, 0x03, 0x61, 0x62, 0x63, 0x00}),
         bytes({0x61, 0x62, 0x63})},
        {"long literal equals short literal",
         bytes({0x00, 0x00, 0x40, 0x05, 0x61, 0x62, 0x63, 0x64, 0x65, 0x00}),
         bytes({0x61, 0x62, 0x63, 0x64, 0x65})},
        {"long literal of 0 outputs nothing", bytes({0x00, 0x00, 0x40, 0x00, 0x02, 0x61, 0x62, 0x00}),
         bytes({0x61, 0x62})},
        {"short repeat", bytes({0x00, 0x00, 0x83, 0x7A, 0x00}), bytes({0x7A, 0x7A, 0x7A})},
        {"long repeat", bytes({0x00, 0x00, 0xC1, 0x02, 0x7A, 0x00}), repeated(0x7A, 0x102)},
        {"longest long literal",
         concat({bytes({0x00, 0x00, 0x7F, 0xFF}), repeated(0x33, 16383), bytes({0x00})}),
         repeated(0x33, 16383)},
        {"end code inside a pair ignores the rest of it",
         bytes({0x01, 0xFF, 0x90, 0x00, 0x01, 0x02, 0x61, 0x62, 0x90, 0x05, 0x61}), bytes({0x61, 0x62})},
        {"bytes after the end code are not decoded", bytes({0x00, 0x00, 0x01, 0x61, 0x00, 0x01, 0x62, 0x03}),
         bytes({0x61})},
        {"escaped block break starts a block",
         bytes({0x01, 0xFF, 0x90, 0x41, 0x42, 0x02, 0x90, 0xFF, 0x80, 0x00, 0x00, 0x01, 0x90, 0x00}),
         bytes({0x41, 0x42, 0x90})},
        {"N=0 block leaves the table alone and does not use it",
         bytes({0x01, 0xFF, 0x90, 0x41, 0x42, 0x02, 0x90, 0x80, 0x00, 0x00, 0x01, 0x90, 0x00}),
         bytes({0x41, 0x42, 0x90})},
        {"a new block with definitions resets the table",
         bytes({0x01, 0xFF, 0x90, 0x41, 0x42, 0x02, 0x90, 0x80, 0x01, 0xFF, 0x91, 0x43, 0x44, 0x01, 0x90,
                0x00}),
         bytes({0x41, 0x42, 0x90})},
        {"a pair spanning command, length and value",
         bytes({0x02, 0xFF, 0x90, 0xC0, 0x03, 0x91, 0x90, 0x7A, 0x91, 0x00}), repeated(0x7A, 3)},
    };
}

TEST(UnpackerStream, WorkedCases) {
    for (const StreamCase& c : stream_cases()) {
        const Decoded d = decode_in_chunks_of(c.stream);
        EXPECT_EQ(d.output, c.output) << c.name;
        EXPECT_EQ(d.end, StreamEnd::END_CODE) << c.name;
    }
}

// Where the reads end changes only the marks and the writes.
TEST(UnpackerStream, EveryConstructSplitAtEveryPosition) {
    for (const StreamCase& c : stream_cases()) {
        for (std::size_t split = 1; split <= c.stream.size(); ++split) {
            const Decoded d =
                decode_in_chunks(c.stream, [split](std::size_t at) { return at == 0 ? split : 32768; });
            ASSERT_EQ(d.output, c.output) << c.name << ", split at " << split;
        }
        const Decoded bytewise = decode_in_chunks_of(c.stream, 1);
        EXPECT_EQ(bytewise.output, c.output) << c.name << ", byte by byte";
    }
}

// A chain of 255 pairs, the deepest a table without loops can hold, with
// expansions too long to be held flat so the walk does the nesting.
TEST(UnpackerStream, DeepestChainOfPairs) {
    // Codes 1 to 8 double 'a' up to 256 bytes, then each further code adds
    // one 0x00 (never a pair), on the right for odd codes and on the left
    // for even ones.
    Bytes stream = bytes({0xFF, 0x00, 0x01, 0x61, 0x61});
    Bytes expected(256, 0x61);
    for (int code = 2; code <= 255; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const auto inner = static_cast<std::uint8_t>(code - 1);
        if (code <= 8) {
            stream.insert(stream.end(), {c, inner, inner});
        } else if (code % 2 != 0) {
            stream.insert(stream.end(), {c, inner, 0x00});
            expected.push_back(0x00);
        } else {
            stream.insert(stream.end(), {c, 0x00, inner});
            expected.insert(expected.begin(), 0x00);
        }
    }
    // Every byte but 0x00 is a code, so 0x00 escapes the literal's command
    // and length bytes and the end code.
    ASSERT_EQ(expected.size(), 0x1F7u);
    stream.insert(stream.end(), {0x00, 0x41, 0x00, 0xF7, 0xFF, 0x00, 0x00});
    const Decoded d = decode_in_chunks_of(stream);
    EXPECT_EQ(d.end, StreamEnd::END_CODE);
    EXPECT_EQ(d.output, expected);
}

struct LoopCase {
    const char* name;
    Bytes stream;
};

TEST(UnpackerStream, LoopingTablesAreCaught) {
    const std::vector<LoopCase> cases = {
        {"self-referencing redefinition",
         bytes({0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x05, 0x90})},
        {"loop through right halves",
         bytes({0x03, 0xFF, 0x90, 0x61, 0x62, 0x91, 0x78, 0x90, 0x90, 0x79, 0x91, 0x05, 0x90})},
        {"loop through left halves",
         bytes({0x03, 0xFF, 0x90, 0x61, 0x62, 0x91, 0x90, 0x78, 0x90, 0x91, 0x79, 0x05, 0x90})},
        {"loop met as the value of a repeat",
         bytes({0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x85, 0x90})},
    };
    for (const LoopCase& c : cases) {
        const Decoded d = decode_in_chunks_of(c.stream);
        EXPECT_EQ(d.end, StreamEnd::LOOPING) << c.name;
    }
}

// A block whose codes after the unit's own each double the one before, and
// a body of the last code: 2^doublings units of commands from one raw byte.
Bytes doubling_block(const Bytes& unit_definitions, std::uint8_t unit_code, int doublings) {
    Bytes definitions = unit_definitions;
    std::uint8_t code = unit_code;
    for (int i = 0; i < doublings; ++i) {
        const auto next = static_cast<std::uint8_t>(code + 1);
        definitions.insert(definitions.end(), {next, code, code});
        code = next;
    }
    return concat({bytes({static_cast<int>(definitions.size() / 3), 0xFF}), definitions, bytes({code})});
}

struct IdleUnit {
    const char* name;
    Bytes definitions;  // the last one defined is the unit
    std::uint8_t code;
    int commands;  // in one unit
};

// Commands that output nothing, nested so that one raw byte stands for 2^40
// of them, would keep the installer busy for ever; a few are harmless.
TEST(UnpackerStream, ExpansionsOfCommandsWithoutOutputAreCaught) {
    const std::vector<IdleUnit> units = {
        {"block breaks", bytes({0x01, 0x80, 0x80}), 0x01, 2},
        {"long literals of length 0", bytes({0x01, 0x40, 0x00}), 0x01, 1},
        {"long repeats of length 0", bytes({0x01, 0xC0, 0x00, 0x02, 0x01, 0x41}), 0x02, 1},
    };
    for (const IdleUnit& unit : units) {
        EXPECT_EQ(decode_in_chunks_of(doubling_block(unit.definitions, unit.code, 40)).end,
                  StreamEnd::LOOPING)
            << unit.name;
        // 128 commands; then the end code, also where a block break made
        // the next raw byte a block header.
        const int doublings = unit.commands == 2 ? 6 : 7;
        const Bytes few =
            concat({doubling_block(unit.definitions, unit.code, doublings), bytes({0, 0, 0, 0})});
        const Decoded d = decode_in_chunks_of(few, 3);
        EXPECT_EQ(d.end, StreamEnd::END_CODE) << unit.name;
        EXPECT_TRUE(d.output.empty()) << unit.name;
    }
    // From raw bytes, with no pairs, they cost one byte each: any number passes.
    Bytes raw = bytes({0x00, 0x00});
    for (int i = 0; i < 1000; ++i) raw.insert(raw.end(), {0xC0, 0x00, 0x41});
    raw.insert(raw.end(), {0x01, 0x61, 0x00});
    EXPECT_EQ(decode_in_chunks_of(raw).output, bytes({0x61}));
}

TEST(UnpackerStream, LoopsThatAreNeverExpandedOrComeAfterTheEndDoNoHarm) {
    // 0x90 loops; the body uses 0x91 only, whose end code stops the walk
    // before it reaches 0x90.
    const Bytes unused = bytes({0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x02, 0x61, 0x62, 0x00});
    EXPECT_EQ(decode_in_chunks_of(unused).output, bytes({0x61, 0x62}));
    const Bytes after_end =
        bytes({0x03, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x91, 0x00, 0x90, 0x01, 0x61, 0x91, 0x41});
    const Decoded d = decode_in_chunks_of(after_end);
    EXPECT_EQ(d.end, StreamEnd::END_CODE);
    EXPECT_EQ(d.output, bytes({0x61}));
}

// The end code is the only sign that a stream is whole: an input that
// ends before it is cut short, also between two constructs.
TEST(UnpackerStream, OnlyTheEndCodeEndsAStream) {
    const std::vector<std::pair<Bytes, StreamEnd>> cases = {
        {bytes({}), StreamEnd::CUT_SHORT},
        {bytes({0x00}), StreamEnd::CUT_SHORT},                                // escape byte due
        {bytes({0x01, 0xFF, 0x90}), StreamEnd::CUT_SHORT},                    // left byte due
        {bytes({0x01, 0xFF, 0x90, 0x41, 0x42}), StreamEnd::CUT_SHORT},        // in a body
        {bytes({0x01, 0xFF, 0x90, 0x41, 0x42, 0xFF}), StreamEnd::CUT_SHORT},  // escaped byte due
        {bytes({0x00, 0x00, 0x05, 0x41}), StreamEnd::CUT_SHORT},              // literal bytes due
        {bytes({0x00, 0x00, 0xC5, 0x01}), StreamEnd::CUT_SHORT},              // repeat value due
        {bytes({0x00, 0x00, 0x01, 0x41}), StreamEnd::CUT_SHORT},              // between commands
        {bytes({0x00, 0x00, 0x80}), StreamEnd::CUT_SHORT},                    // between blocks
        {bytes({0x00, 0x00, 0x00}), StreamEnd::END_CODE},                     // the end code last
        {bytes({0x01, 0xFF, 0x90, 0x00, 0x41, 0x90}), StreamEnd::END_CODE},   // end code from a pair
    };
    for (const auto& [stream, end] : cases) {
        EXPECT_EQ(decode_in_chunks_of(stream).end, end) << ::testing::PrintToString(stream);
        EXPECT_EQ(decode_in_chunks_of(stream, 1).end, end) << ::testing::PrintToString(stream);
    }
}

// The stop needs one more raw byte: with the end code last in a chunk,
// one more read is made, whether or not anything follows.
TEST(UnpackerStream, EndCodeAtTheEndOfAChunkTakesOneMoreRead) {
    const Bytes stream = bytes({0x00, 0x00, 0x01, 0x61, 0x00, 0x55});
    EXPECT_EQ(decode_in_chunks_of(stream, 5).reads, 2u);
    EXPECT_EQ(decode_in_chunks_of(stream, 6).reads, 1u);
    const Bytes last = bytes({0x00, 0x00, 0x01, 0x61, 0x00});
    const Decoded d = decode_in_chunks_of(last, 5);
    EXPECT_EQ(d.reads, 2u);
    EXPECT_EQ(d.end, StreamEnd::END_CODE);
    EXPECT_EQ(d.output, bytes({0x61}));
}

Bytes long_repeats(std::size_t total, std::uint8_t value) {
    Bytes s = bytes({0x00, 0x00});
    while (total > 0) {
        const std::size_t n = std::min<std::size_t>(total, 16383);
        s.insert(s.end(), {static_cast<std::uint8_t>(0xC0 + (n >> 8)), static_cast<std::uint8_t>(n), value});
        total -= n;
    }
    return s;
}

TEST(UnpackerWrites, WholeWritesThenTheRestPerChunk) {
    using Sizes = std::vector<std::size_t>;
    const std::vector<std::pair<std::size_t, Sizes>> cases = {
        {5, {5}},
        {32768, {32768}},
        {32769, {32768, 1}},
        {65536, {32768, 32768}},
        {2 * 32768 + 7, {32768, 32768, 7}},
        // Past the window the output is written as the window fills.
        {200000, {32768, 32768, 32768, 32768, 32768, 32768, 3392}},
    };
    for (const auto& [total, sizes] : cases) {
        Bytes stream = long_repeats(total, 0x5A);
        stream.push_back(0x00);
        const Decoded d = decode_in_chunks_of(stream);
        EXPECT_EQ(d.writes, sizes) << total;
        EXPECT_EQ(d.output, Bytes(total, 0x5A)) << total;
    }
}

TEST(UnpackerWrites, AChunkThatYieldsNothingWritesZeroBytes) {
    // Chunks of 3: the header and a repeat's command yield nothing.
    const Bytes stream = bytes({0x00, 0x00, 0xC1, 0x00, 0x41, 0x00, 0x55});
    const Decoded d = decode_in_chunks_of(stream, 3);
    EXPECT_EQ(d.writes, (std::vector<std::size_t>{0, 256, 0}));
    EXPECT_EQ(d.reads, 3u);
}

}  // namespace
}  // namespace unpack::testing
