// The decoder with its fast path against a plain decoder that takes one
// raw byte and one expanded byte at a time, as the format's two state
// tables say: random and packed streams, cut into reads of every size,
// must give the same bytes, the same writes, the same result for every
// read and the same state at the end. Built twice: with the host's fast
// path (unpack_tests) and with the DOS build's (unpack_dos_path_tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/sample_data.h"
#include "tests/unpack/literal_run_stream.h"
#include "tools/korpack/stream_packer.h"
#include "unpack/output_window.h"
#include "unpack/pair_table.h"
#include "unpack/unpacker.h"

namespace unpack {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The plain decoder. Its choices where the format leaves them open are
// the installer's: a long literal of length 0 is no run, and a chain of
// more pairs than a table without loops can hold is a loop, as are more
// commands that output nothing in one body byte's expansion than a packer
// writes.
class PlainDecoder {
  public:
    FeedResult feed(std::span<const std::uint8_t> chunk, OutputWindow& out) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const std::uint8_t x = chunk[i];
            ++stream_bytes_;
            switch (state_) {
                case PairState::COUNT:
                    n_ = x;
                    state_ = PairState::ESCAPE;
                    break;
                case PairState::ESCAPE:
                    if (n_ == 0) {
                        state_ = PairState::PASS_THROUGH;
                    } else {
                        escape_ = x;
                        table_.reset();
                        state_ = PairState::CODE;
                    }
                    break;
                case PairState::CODE:
                    code_ = x;
                    state_ = PairState::LEFT;
                    break;
                case PairState::LEFT:
                    left_ = x;
                    state_ = PairState::RIGHT;
                    break;
                case PairState::RIGHT:
                    table_.define(code_, left_, x);
                    state_ = --n_ > 0 ? PairState::CODE : PairState::BODY;
                    break;
                case PairState::BODY:
                    if (x == escape_) {
                        state_ = PairState::ESCAPED;
                    } else if (idle_before_ = idle_; !expand(Half{x, HalfKind::REFERENCE}, 0, out)) {
                        return FeedResult::LOOPING;
                    } else {
                        settle(PairState::BODY);
                    }
                    break;
                case PairState::ESCAPED:
                    run_byte(x, out);
                    settle(PairState::BODY);
                    break;
                case PairState::PASS_THROUGH:
                    run_byte(x, out);
                    settle(PairState::PASS_THROUGH);
                    break;
                case PairState::STOPPED:
                    // The byte that ends the unpacking is not the stream's.
                    --stream_bytes_;
                    return FeedResult::ENDED;
            }
        }
        return FeedResult::MORE;
    }

    [[nodiscard]] PairState state() const { return state_; }
    [[nodiscard]] std::uint32_t stream_bytes() const { return stream_bytes_; }

  private:
    enum class Run { COMMAND, LITERAL_LENGTH, LITERAL, REPEAT_LENGTH, REPEAT_VALUE, IGNORE };

    bool expand(Half half, int chain, OutputWindow& out) {
        if (half.kind != HalfKind::REFERENCE || !table_.is_pair(half.value)) {
            run_byte(half.value, out);
            return idle_ - idle_before_ <= MAX_IDLE_COMMANDS;
        }
        if (chain == 256) return false;
        const PairEntry entry = table_.entry(half.value);
        if (!expand(entry.left, chain + 1, out)) return false;
        // What follows the end code is not looked at.
        if (stop_) return true;
        return expand(entry.right, chain + 1, out);
    }

    void settle(PairState next) {
        state_ = stop_ ? PairState::STOPPED : new_block_ ? PairState::COUNT : next;
        new_block_ = false;
    }

    void run_byte(std::uint8_t y, OutputWindow& out) {
        switch (run_) {
            case Run::COMMAND:
                if (y == 0x00) {
                    stop_ = true;
                    run_ = Run::IGNORE;
                } else if (y < 0x40) {
                    count_ = y;
                    run_ = Run::LITERAL;
                } else if (y < 0x80) {
                    count_ = static_cast<std::uint16_t>((y - 0x40) << 8);
                    run_ = Run::LITERAL_LENGTH;
                } else if (y == 0x80) {
                    new_block_ = true;
                    ++idle_;
                } else if (y < 0xC0) {
                    count_ = static_cast<std::uint16_t>(y - 0x80);
                    run_ = Run::REPEAT_VALUE;
                } else {
                    count_ = static_cast<std::uint16_t>((y - 0xC0) << 8);
                    run_ = Run::REPEAT_LENGTH;
                }
                break;
            case Run::LITERAL_LENGTH:
                count_ = static_cast<std::uint16_t>(count_ + y);
                if (count_ == 0) ++idle_;
                run_ = count_ == 0 ? Run::COMMAND : Run::LITERAL;
                break;
            case Run::LITERAL:
                out.put(std::span<const std::uint8_t>(&y, 1));
                if (--count_ == 0) run_ = Run::COMMAND;
                break;
            case Run::REPEAT_LENGTH:
                count_ = static_cast<std::uint16_t>(count_ + y);
                run_ = Run::REPEAT_VALUE;
                break;
            case Run::REPEAT_VALUE:
                if (count_ == 0) ++idle_;
                for (std::uint16_t k = 0; k < count_; ++k) out.put(std::span<const std::uint8_t>(&y, 1));
                run_ = Run::COMMAND;
                break;
            case Run::IGNORE:
                break;
        }
    }

    PairState state_ = PairState::COUNT;
    Run run_ = Run::COMMAND;
    bool stop_ = false;
    bool new_block_ = false;
    std::uint8_t n_ = 0, escape_ = 0, code_ = 0, left_ = 0;
    std::uint16_t count_ = 0;
    std::uint32_t stream_bytes_ = 0;
    std::uint32_t idle_ = 0;
    std::uint32_t idle_before_ = 0;
    PairTable table_;
};

struct Trace {
    std::vector<Bytes> writes;
    std::vector<FeedResult> results;  // one per read that found bytes
    PairState state = PairState::COUNT;
    std::uint32_t stream_bytes = 0;
};

class RecordingSink final : public OutputSink {
  public:
    explicit RecordingSink(Trace& trace) : trace_(trace) {}
    void write(unpack::ConstBuffer bytes) override {
        const std::span<const std::uint8_t> host = bytes.host_bytes();
        trace_.writes.emplace_back(host.begin(), host.end());
    }

  private:
    Trace& trace_;
};

// As korpack writes a file: whole windows, each taken away by the sink,
// which hands the window another buffer, filled with junk, to go on in. A
// decoder still writing through the buffer it filled would lose bytes or
// let the junk through.
class TakingSink final : public OutputSink {
  public:
    explicit TakingSink(Trace& trace) : trace_(trace) {}
    void write(unpack::ConstBuffer bytes) override {
        const std::span<const std::uint8_t> host = bytes.host_bytes();
        trace_.writes.emplace_back(host.begin(), host.end());
        filling_ ^= 1u;
        std::fill(buffers_[filling_].begin(), buffers_[filling_].end(), 0xEE);
        window_->go_on_in(buffers_[filling_]);
    }
    Buffer first() { return buffers_[0]; }
    void attach(OutputWindow& window) { window_ = &window; }

  private:
    Trace& trace_;
    std::array<Bytes, 2> buffers_{Bytes(WRITE_SIZE), Bytes(WRITE_SIZE)};
    unsigned filling_ = 0;
    OutputWindow* window_ = nullptr;
};

enum class Writes { PER_CHUNK, TAKEN_WINDOWS };

// As the installer reads: each chunk in a buffer of its own size, so a
// read past it is caught by the sanitizers, and the window flushed after
// each chunk; or written as korpack writes a file.
template <typename Decoder>
Trace run(Decoder& decoder, const Bytes& stream, const std::vector<std::size_t>& reads,
          Writes writes = Writes::PER_CHUNK) {
    Trace trace;
    RecordingSink sink(trace);
    TakingSink taking(trace);
    Bytes window_bytes(65536);
    OutputWindow window = writes == Writes::PER_CHUNK
                              ? OutputWindow(window_bytes, sink)
                              : OutputWindow(taking.first(), taking, OutputWindow::Writes::WHOLE_WINDOWS);
    taking.attach(window);
    std::size_t at = 0;
    for (std::size_t n = 0; at < stream.size(); ++n) {
        const std::size_t size = std::min(reads[n % reads.size()], stream.size() - at);
        const Bytes chunk(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        const FeedResult result = decoder.feed(chunk, window);
        window.end_chunk();
        trace.results.push_back(result);
        if (result != FeedResult::MORE) break;
    }
    window.finish();
    trace.state = decoder.state();
    trace.stream_bytes = decoder.stream_bytes();
    return trace;
}

Bytes joined(const std::vector<Bytes>& writes) {
    Bytes all;
    for (const Bytes& w : writes) all.insert(all.end(), w.begin(), w.end());
    return all;
}

void expect_same(const Bytes& stream, const std::string& what) {
    const std::vector<std::vector<std::size_t>> chunkings = {
        {1}, {2}, {3}, {7}, {64}, {1000}, {4093}, {32768}, {1, 300, 5, 9000, 2, 32768, 77},
    };
    for (const auto& reads : chunkings) {
        auto fast = std::make_unique<Unpacker>();
        PlainDecoder plain;
        const Trace a = run(*fast, stream, reads);
        const Trace b = run(plain, stream, reads);
        const std::string where =
            what + ", reads of " + std::to_string(reads.front()) + (reads.size() > 1 ? " and others" : "");
        ASSERT_EQ(a.writes.size(), b.writes.size()) << where;
        for (std::size_t w = 0; w < a.writes.size(); ++w) {
            ASSERT_EQ(a.writes[w].size(), b.writes[w].size()) << where << ", write " << w;
            const auto diff = std::mismatch(a.writes[w].begin(), a.writes[w].end(), b.writes[w].begin());
            ASSERT_TRUE(diff.first == a.writes[w].end())
                << where << ", write " << w << " differs at " << (diff.first - a.writes[w].begin());
        }
        EXPECT_EQ(a.results, b.results) << where;
        EXPECT_EQ(a.state, b.state) << where;
        EXPECT_EQ(a.stream_bytes, b.stream_bytes) << where;
        auto taken = std::make_unique<Unpacker>();
        const Trace c = run(*taken, stream, reads, Writes::TAKEN_WINDOWS);
        const Bytes expected = joined(b.writes);
        const Bytes got = joined(c.writes);
        ASSERT_EQ(got.size(), expected.size()) << where << ", windows taken";
        const auto diff = std::mismatch(got.begin(), got.end(), expected.begin());
        ASSERT_TRUE(diff.first == got.end())
            << where << ", windows taken: differs at " << (diff.first - got.begin());
        for (std::size_t w = 0; w + 1 < c.writes.size(); ++w)
            EXPECT_EQ(c.writes[w].size(), WRITE_SIZE) << where << ", windows taken: write " << w;
    }
}

// Blocks of random definitions over a small alphabet (loops included),
// bodies of those codes and escapes, commands of every kind among them.
Bytes random_stream(std::mt19937& rng, std::size_t blocks) {
    Bytes s;
    std::vector<std::uint8_t> alphabet;
    const std::size_t letters = 2 + rng() % 40;
    for (std::size_t k = 0; k < letters; ++k) alphabet.push_back(static_cast<std::uint8_t>(rng()));
    // Rarely the end code, so that streams run on.
    if (rng() % 4 != 0) std::erase(alphabet, 0);
    alphabet.push_back(0x80);
    alphabet.push_back(0x3F);
    alphabet.push_back(0xC1);
    const auto letter = [&] { return alphabet[rng() % alphabet.size()]; };
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t definitions = rng() % 5 == 0 ? 0 : 1 + rng() % (rng() % 2 == 0 ? 8 : 255);
        s.push_back(static_cast<std::uint8_t>(definitions));
        s.push_back(letter());
        for (std::size_t d = 0; d < definitions; ++d) {
            s.push_back(letter());
            s.push_back(letter());
            s.push_back(letter());
        }
        for (std::size_t n = rng() % 3000; n > 0; --n) s.push_back(letter());
    }
    return s;
}

// Blocks whose pairs hold whole commands, or commands cut by the pair's
// end: repeats and literal runs, short and long, of length 0 too, block
// breaks and end codes inside them. Bodies use them between commands and
// inside long literal runs, with escapes among the literal bytes.
Bytes command_pair_stream(std::mt19937& rng, std::size_t blocks) {
    Bytes s;
    for (std::size_t b = 0; b < blocks; ++b) {
        // Codes 0x01..0x20 are defined; 0x21..0x7F are literal bytes; the
        // escape is 0xF0, so a body may hand on any byte behind it.
        const std::size_t definitions = 1 + rng() % 32;
        s.push_back(static_cast<std::uint8_t>(definitions));
        s.push_back(0xF0);
        const auto earlier = [&](std::size_t d) { return static_cast<std::uint8_t>(1 + rng() % d); };
        const auto literal = [&] { return static_cast<std::uint8_t>(0x21 + rng() % 0x5F); };
        for (std::size_t d = 1; d <= definitions; ++d) {
            static constexpr std::uint8_t COMMANDS[] = {0x81, 0x85, 0xBF, 0x01, 0x02, 0x03, 0x3F,
                                                        0x40, 0xC0, 0xC1, 0x80, 0x00, 0x81, 0x02};
            std::uint8_t left = COMMANDS[rng() % sizeof COMMANDS];
            std::uint8_t right = literal();
            switch (rng() % 4) {
                case 0:  // a command and its length or value
                    if (left == 0x00 && rng() % 4 != 0) left = 0x82;
                    if (left == 0x40 || left == 0xC0 || left == 0xC1)
                        right = static_cast<std::uint8_t>(rng() % 8);
                    break;
                case 1:  // a command and an earlier pair
                    if (d > 1) right = earlier(d - 1);
                    break;
                case 2:  // two earlier pairs
                    if (d > 1) left = earlier(d - 1), right = earlier(d - 1);
                    break;
                default:  // literal bytes
                    left = literal();
                    if (d > 1 && rng() % 2 == 0) right = earlier(d - 1);
                    break;
            }
            s.insert(s.end(), {static_cast<std::uint8_t>(d), left, right});
        }
        for (std::size_t n = rng() % 4000; n > 0; --n) {
            const unsigned pick = rng() % 16;
            if (pick < 6) {
                s.push_back(static_cast<std::uint8_t>(1 + rng() % definitions));
            } else if (pick < 8) {
                // A long literal run of literal bytes, pairs and escapes.
                s.insert(s.end(), {0x41, static_cast<std::uint8_t>(rng())});
                for (std::size_t k = rng() % 200; k > 0; --k) {
                    const unsigned what = rng() % 8;
                    if (what == 0) {
                        s.insert(s.end(), {0xF0, static_cast<std::uint8_t>(rng())});
                    } else {
                        s.push_back(what < 4 ? literal()
                                             : static_cast<std::uint8_t>(1 + rng() % definitions));
                    }
                }
            } else if (pick < 9) {
                s.insert(s.end(), {0xF0, static_cast<std::uint8_t>(rng())});
            } else {
                s.push_back(literal());
            }
        }
        s.push_back(0x80);
    }
    s.push_back(0x00);
    return s;
}

TEST(UnpackDifferential, PairsThatHoldCommands) {
    std::mt19937 rng(2024);
    for (int n = 0; n < 40; ++n)
        expect_same(command_pair_stream(rng, 1 + rng() % 5), "command pairs " + std::to_string(n));
}

// A decoder started again after a stream that ended inside a block header
// owes nothing to the codes that header named.
TEST(UnpackDifferential, AStreamAfterOneCutInsideAHeader) {
    std::mt19937 rng(7);
    for (int n = 0; n < 10; ++n) {
        const Bytes first = command_pair_stream(rng, 2);
        const Bytes second = command_pair_stream(rng, 2);
        // Cut inside the first block's definitions.
        const Bytes cut(first.begin(), first.begin() + 2 + 3 * (1 + rng() % 3) + rng() % 3);
        auto reused = std::make_unique<Unpacker>();
        run(*reused, cut, {4093});
        reused->reset();
        PlainDecoder plain;
        const Trace a = run(*reused, second, {4093});
        const Trace b = run(plain, second, {4093});
        EXPECT_EQ(a.writes, b.writes) << n;
        EXPECT_EQ(a.state, b.state) << n;
    }
}

TEST(UnpackDifferential, RandomStreams) {
    std::mt19937 rng(1234);
    for (int n = 0; n < 60; ++n)
        expect_same(random_stream(rng, 1 + rng() % 6), "random stream " + std::to_string(n));
    // Plain noise, which ends soon at a zero in command position.
    for (int n = 0; n < 20; ++n) {
        Bytes noise(1 + rng() % 5000);
        for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(rng() % 255 + 1);
        expect_same(noise, "noise " + std::to_string(n));
    }
}

// Packed data goes through the literal copies, repeats and block breaks;
// cut short anywhere, it must stop in the same state.
TEST(UnpackDifferential, PackedStreamsWholeAndCutShort) {
    Bytes data = sample_data::text(150000);
    for (const Bytes& more :
         {sample_data::runs(150000), sample_data::pairs(80000), sample_data::noise(20000)}) {
        data.insert(data.end(), more.begin(), more.end());
    }
    const Bytes stream = korpack::pack_stream(data, {.min_block_size = 1024, .max_block_size = 16384});
    expect_same(stream, "packed");
    std::mt19937 rng(99);
    for (int n = 0; n < 12; ++n) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(rng() % stream.size()));
        expect_same(cut, "packed, cut at " + std::to_string(cut.size()));
    }
}

// Long literal runs of stretches of bytes that stand for themselves,
// codes of up to 256 bytes and escaped bytes, and runs shorter and longer
// than the one from which the DOS build loops on its own.
TEST(UnpackDifferential, LiteralRunsOfStretchesCodesAndEscapes) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        for (const bool crossing : {false, true}) {
            expect_same(testing::literal_run_stream(seed, 40, crossing),
                        "literal runs " + std::to_string(seed) + (crossing ? ", crossing their ends" : ""));
        }
    }
}

// A literal run of whole heads (16 bytes) and a longer expansion that the
// window's end leaves just room for: what comes after them must still stop
// at the window's end and the run's.
TEST(UnpackDifferential, ALongerExpansionJustBeforeTheWindowsEnd) {
    // 0x01 'A' 'A', each code after it the one before twice: 0x04 stands
    // for 16 bytes, 0x06 for 64.
    Bytes s = {6, 0xEE, 0x01, 'A', 'A'};
    for (std::uint8_t c = 2; c <= 6; ++c)
        s.insert(s.end(), {c, static_cast<std::uint8_t>(c - 1), static_cast<std::uint8_t>(c - 1)});
    const auto heads = [&](std::size_t n) { s.insert(s.end(), n, 0x04); };
    const auto escaped = [&](std::size_t n) {
        for (std::size_t k = 0; k < n; ++k)
            s.insert(s.end(), {0xEE, static_cast<std::uint8_t>('a' + k % 26)});
    };
    const auto run = [&] { s.insert(s.end(), {0xEE, 0x7F, 0xEE, 0xFF}); };  // 16,383 bytes
    // Three runs of 1,023 heads and 15 bytes: 49,149 bytes in a 64 KiB
    // window.
    for (int r = 0; r < 3; ++r) {
        run();
        heads(1023);
        escaped(15);
    }
    // 16,155 more (65,304 in all, 168 short of a slot before the window's
    // end), the last an escaped byte, then seven heads and 64 bytes, which
    // leave 52 bytes of the run.
    run();
    heads(1009);
    escaped(11);
    heads(7);
    s.push_back(0x06);
    heads(3);
    escaped(4);
    // The next run, of heads.
    run();
    heads(1023);
    escaped(15);
    s.insert(s.end(), {0xEE, 0x00, 0x00});
    expect_same(s, "a longer expansion just before the window's end");
}

// Tables that loop, deep chains that do not, and expansions longer than
// any the fast path holds.
TEST(UnpackDifferential, LoopsDeepChainsAndLongExpansions) {
    // 0x01 = (0x02, 0x41), 0x02 = (0x01, 0x42): each names the other.
    expect_same({2, 0xFF, 0x01, 0x41, 0x41, 0x02, 0x01, 0x42, 0x01, 0x41, 0x01, 0x01, 0x00, 0x00},
                "two-entry loop");
    // 0x01 defined again after 0x02 names it: 0x02 takes the newest 0x01;
    // the next block's table owes nothing to it.
    expect_same({3,    0xFF, 0x01, 0x41, 0x42, 0x02, 0x01, 0x43, 0x01, 0x44, 0x45, 0x05,
                 0x02, 0x01, 0x80, 1,    0xFF, 0x05, 0x01, 0x01, 0x02, 0x05, 0x00, 0x00},
                "a code defined twice");
    // Defined again from itself, which loops.
    expect_same({2, 0xFE, 0x01, 0x41, 0x42, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00},
                "a code defined from itself");
    // A chain of 255 pairs, each the one before doubled: a literal run of
    // its expansion, then more.
    Bytes chain = {255, 0x00};
    for (int c = 1; c <= 255; ++c) {
        chain.insert(chain.end(),
                     {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c == 1 ? 0x41 : c - 1),
                      static_cast<std::uint8_t>(c == 1 ? 0x42 : 0x43)});
    }
    chain.insert(chain.end(), {0x00, 0x7F, 0x00, 0xFF, 0x00, 0x08, 0x00, 0x01, 0x00});
    expect_same(chain, "deep chain");
    // Each pair the one before twice: 0x0F stands for 32 KiB, more than
    // any arena holds, in a long literal run, across its end and as the
    // commands that follow.
    Bytes doubling = {15, 0xFF, 0x01, 0x41, 0x42};
    for (int c = 2; c <= 15; ++c) {
        doubling.insert(doubling.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - 1),
                                         static_cast<std::uint8_t>(c - 1)});
    }
    doubling.insert(doubling.end(), {0x7F, 0xFF, 0x0B, 0x0D, 0x0D, 0x0F, 0x7F, 0xFF, 0x0F, 0x00, 0x00});
    expect_same(doubling, "expansions of many KiB");
    // The chain of 255 again, its longest codes in a long literal run and
    // as commands: laid out together they are more than an arena holds.
    Bytes long_chain(chain.begin(), chain.begin() + 2 + 3 * 255);
    long_chain.insert(long_chain.end(), {0x00, 0x7F, 0x00, 0xFF, 0xFF, 0xFE, 0x80, 0xFF, 0xC8, 0x7F, 0xFF,
                                         0xFF, 0x01, 0x02, 0xB4, 0x00, 0x00, 0x00, 0x00});
    expect_same(long_chain, "a chain longer than the arena");
}

// Pairs laid out as they are defined, and a block that defines a code
// again, so that its pairs wait for the body: halves naming the code being
// defined or the pair just before it, expansions either side of the sizes
// held whole (16 and 64 bytes) and of the one not held, the escape's own
// pair named by another; each met inside literal runs of several lengths,
// across their ends, and as commands.
TEST(UnpackDifferential, PairsLaidOutAsDefinedOrWhenMet) {
    // 0x01 = 'A' 'B' and each code after it one byte longer: 0x10 is 17
    // bytes, 0x3F 64, 0x40 65 (not held); 0x41 names 0x40.
    std::vector<std::array<std::uint8_t, 3>> chain = {{0x01, 0x41, 0x42}};
    for (int c = 0x02; c <= 0x41; ++c)
        chain.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - 1), 0x43});
    struct Case {
        const char* what;
        std::uint8_t escape;
        std::vector<std::array<std::uint8_t, 3>> more;  // after the chain
    };
    const Case cases[] = {
        {"a chain in order", 0xFF, {}},
        // 0xFE stands for itself in its own first half.
        {"a half naming the code defined", 0xFF, {{0xFE, 0xFE, 0x3F}, {0xFD, 0xFE, 0x0F}}},
        // A body byte 0x0F escapes; 0x10 names the escape's pair.
        {"the escape's own pair", 0x0F, {}},
        // Every pair expands with 0x01's newest form.
        {"a code defined again", 0xFF, {{0x01, 0x61, 0x62}}},
    };
    const std::uint8_t codes[] = {0x01, 0x0E, 0x0F, 0x10, 0x11, 0x3E, 0x3F, 0x40, 0x41, 0xFE, 0xFD};
    for (const Case& c : cases) {
        Bytes s = {static_cast<std::uint8_t>(chain.size() + c.more.size()), c.escape};
        for (const auto& d : chain) s.insert(s.end(), d.begin(), d.end());
        for (const auto& d : c.more) s.insert(s.end(), d.begin(), d.end());
        // Escaped run commands (a short literal, a long one, a repeat),
        // then codes inside the run, across its end and after it.
        for (const std::uint8_t run : {0x05, 0x3F, 0x40, 0x85}) {
            for (const std::uint8_t code : codes) {
                s.insert(s.end(), {c.escape, run});
                if (run == 0x40) s.insert(s.end(), {c.escape, 0x90});
                s.insert(s.end(), {code, code, c.escape, c.escape, code, 0x01, code});
            }
        }
        s.insert(s.end(), {c.escape, 0x00, 0x00, c.escape, 0x00, 0x00});
        expect_same(s, c.what);
    }
}

// Block breaks and long runs of length 0 output nothing: past the limit a
// body byte's expansion counts as a loop, whether its pairs are held
// whole or walked, and just below it the stream goes on.
TEST(UnpackDifferential, CommandsThatOutputNothingUpToTheLimit) {
    // 0x01 = two block breaks, each code after it twice the one before;
    // 0x0A = (0x08, 0x08) holds 256 of them, 0x0B 512. 0x0C = (0x07,
    // 0x07) is 128, 0x0D is 0x0C then 0x08 (384).
    Bytes breaks = {12, 0xFF, 0x01, 0x80, 0x80};
    for (int c = 2; c <= 9; ++c) {
        breaks.insert(breaks.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - 1),
                                     static_cast<std::uint8_t>(c - 1)});
    }
    breaks.insert(breaks.end(), {0x0A, 0x08, 0x08, 0x0B, 0x0A, 0x0A, 0x0C, 0x07, 0x07, 0x0D, 0x0C, 0x08});
    for (const std::uint8_t body : {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D}) {
        Bytes stream = breaks;
        // The break's block: no definitions, then a literal and the end.
        stream.insert(stream.end(), {body, 0x00, 0x00, 0x01, 0x41, 0x00, 0x00});
        expect_same(stream, "block breaks from code " + std::to_string(body));
    }
    // Long literals of length 0 (0x40 0x00): 0x09 holds 256, 0x0A 512.
    Bytes empty_runs = {10, 0xFF, 0x01, 0x40, 0x00};
    for (int c = 2; c <= 10; ++c) {
        empty_runs.insert(empty_runs.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - 1),
                                             static_cast<std::uint8_t>(c - 1)});
    }
    for (const std::uint8_t body : {0x08, 0x09, 0x0A}) {
        Bytes stream = empty_runs;
        stream.insert(stream.end(), {body, body, 0xFF, 0x01, 0x41, 0x00, 0x00});
        expect_same(stream, "empty runs from code " + std::to_string(body));
    }
}

}  // namespace
}  // namespace unpack
