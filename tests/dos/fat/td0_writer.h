// The tests' own TeleDisk writer: a raw floppy image as a .TD0, plain or
// with advanced compression (its own LZSS matcher and Huffman coder over
// the reader's adaptive tree, which libdsk judges by reading the result
// back), an optional comment, each sector's flags and data method chosen
// by the test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/host/drives/images/teledisk_image.h"
#include "dos/host/drives/images/teledisk_lzhuf.h"
#include "tests/dos/fat/imd_writer.h"

namespace td0_test {

using Bytes = std::vector<std::uint8_t>;
using imd_test::Geometry;

// Sector flags of the format.
enum Flag : std::uint8_t {
    CRC_ERROR = 0x02,
    DELETED_DATA = 0x04,
    SKIPPED = 0x10,
    NO_DATA = 0x20,
    NO_ID = 0x40,
};

struct Choice {
    std::uint8_t flags = 0;
    enum Method { AUTO, RAW, PATTERN, RUNS } method = AUTO;
};

struct Options {
    bool advanced = false;
    std::string comment;  // lines separated by NULs; empty: no comment block
    std::uint8_t version = 21;
    std::function<Choice(std::uint32_t, std::uint32_t, std::uint32_t)> choose =
        [](std::uint32_t, std::uint32_t, std::uint32_t) { return Choice{}; };
};

inline void put16(Bytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Method 1: a (count, pair) entry for every run of one pair.
inline Bytes as_patterns(std::span<const std::uint8_t> s) {
    Bytes out;
    for (std::size_t at = 0; at < s.size();) {
        std::size_t n = 1;
        while (at + 2 * n < s.size() && s[at + 2 * n] == s[at] && s[at + 2 * n + 1] == s[at + 1]) ++n;
        put16(out, n);
        out.insert(out.end(), {s[at], s[at + 1]});
        at += 2 * n;
    }
    return out;
}

// Method 2: blocks of 4 or 2 bytes repeated where they repeat, literal
// runs between.
inline Bytes as_runs(std::span<const std::uint8_t> s) {
    Bytes out;
    Bytes literal;
    const auto flush = [&] {
        out.insert(out.end(), {0, static_cast<std::uint8_t>(literal.size())});
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    for (std::size_t at = 0; at < s.size();) {
        bool coded = false;
        for (const std::uint8_t power : {2, 1}) {
            const std::size_t block = std::size_t{1} << power;
            std::size_t n = 1;
            while (n < 255 && at + block * (n + 1) <= s.size() &&
                   std::equal(s.begin() + at, s.begin() + at + block, s.begin() + at + block * n))
                ++n;
            if (n < 3 || at + block > s.size()) continue;
            if (!literal.empty()) flush();
            out.insert(out.end(), {power, static_cast<std::uint8_t>(n)});
            out.insert(out.end(), s.begin() + at, s.begin() + at + block);
            at += block * n;
            coded = true;
            break;
        }
        if (coded) continue;
        literal.push_back(s[at++]);
        if (literal.size() == 255) flush();
    }
    if (!literal.empty()) flush();
    return out;
}

class BitWriter {
  public:
    void put(int bit) {
        if (used_ % 8 == 0) out_.push_back(0);
        if (bit != 0) out_.back() = static_cast<std::uint8_t>(out_.back() | (0x80 >> (used_ % 8)));
        ++used_;
    }
    void put_bits(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) put(static_cast<int>((value >> i) & 1));
    }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
    std::size_t used_ = 0;
};

// Advanced compression: greedy matches found through chains of 3-byte
// prefixes, every symbol coded by its path from the root of the adaptive
// tree.
inline Bytes lzhuf_compress(std::span<const std::uint8_t> data) {
    namespace lz = dos::images::lzhuf;
    using Tree = lz::AdaptiveTree;
    Tree tree;
    BitWriter w;
    const auto code = [&](int symbol) {
        std::vector<int> bits;
        for (int node = tree.leaf_node(symbol); node != Tree::ROOT;) {
            const int up = tree.parent(node);
            bits.push_back(node - tree.child(up));
            node = up;
        }
        for (auto it = bits.rbegin(); it != bits.rend(); ++it) w.put(*it);
        tree.update(symbol);
    };
    constexpr std::size_t FARTHEST = lz::RING - lz::LOOKAHEAD;
    std::vector<int> head(1 << 16, -1), previous(data.size(), -1);
    const auto key = [&](std::size_t at) {
        return (data[at] << 8 ^ data[at + 1] << 4 ^ data[at + 2]) & 0xFFFF;
    };
    for (std::size_t at = 0; at < data.size();) {
        std::size_t best = 0, best_from = 0;
        if (at + 3 <= data.size()) {
            int tries = 64;
            for (int from = head[key(at)]; from >= 0 && at - from <= FARTHEST && tries-- > 0;
                 from = previous[from]) {
                std::size_t n = 0;
                while (n < static_cast<std::size_t>(lz::LOOKAHEAD) && at + n < data.size() &&
                       data[from + n] == data[at + n])
                    ++n;
                if (n > best) {
                    best = n;
                    best_from = static_cast<std::size_t>(from);
                }
            }
        }
        const std::size_t step = best > lz::THRESHOLD ? best : 1;
        if (step == 1) {
            code(data[at]);
        } else {
            code(static_cast<int>(256 + best - lz::THRESHOLD - 1));
            const std::uint32_t position = static_cast<std::uint32_t>(at - best_from - 1);
            int first = 0;
            while (lz::position_code(static_cast<std::uint8_t>(first)).upper != position >> 6) ++first;
            const int length = lz::position_code(static_cast<std::uint8_t>(first)).length;
            w.put_bits(static_cast<std::uint32_t>(first) >> (8 - length), length);
            w.put_bits(position & 0x3F, 6);
        }
        for (std::size_t i = 0; i < step; ++i, ++at) {
            if (at + 3 > data.size()) continue;
            previous[at] = head[key(at)];
            head[key(at)] = static_cast<int>(at);
        }
    }
    // Decoders that fill a 16-bit buffer a byte ahead (libdsk's) stop once
    // the last byte is in it, with up to 16 bits unread: two bytes of
    // padding carry the stream's end past that.
    Bytes out = w.take();
    out.insert(out.end(), 2, 0);
    return out;
}

inline Bytes to_td0(std::span<const std::uint8_t> raw, const Geometry& g, const Options& options = {}) {
    using dos::images::teledisk_crc;
    const std::uint32_t size = g.sector_size();
    if (raw.size() != std::size_t{g.cylinders} * g.heads * g.sectors * size)
        throw std::invalid_argument("the raw image does not fit the geometry");
    Bytes header = {static_cast<std::uint8_t>(options.advanced ? 't' : 'T'),
                    static_cast<std::uint8_t>(options.advanced ? 'd' : 'D'),
                    0,
                    0,
                    options.version,
                    2,
                    4,
                    static_cast<std::uint8_t>(options.comment.empty() ? 0 : 0x80),
                    0,
                    static_cast<std::uint8_t>(g.heads)};
    put16(header, teledisk_crc(header));
    Bytes body;
    if (!options.comment.empty()) {
        Bytes block;
        put16(block, options.comment.size());
        block.insert(block.end(), {126, 11, 20, 12, 0, 0});
        block.insert(block.end(), options.comment.begin(), options.comment.end());
        put16(body, teledisk_crc(block));
        body.insert(body.end(), block.begin(), block.end());
    }
    for (std::uint32_t c = 0; c < g.cylinders; ++c) {
        for (std::uint32_t h = 0; h < g.heads; ++h) {
            const std::uint8_t track[3] = {static_cast<std::uint8_t>(g.sectors), static_cast<std::uint8_t>(c),
                                           static_cast<std::uint8_t>(h)};
            body.insert(body.end(), track, track + 3);
            body.push_back(static_cast<std::uint8_t>(teledisk_crc(track)));
            for (std::uint32_t s = 1; s <= g.sectors; ++s) {
                const std::span<const std::uint8_t> sector =
                    raw.subspan(((std::size_t{c} * g.heads + h) * g.sectors + s - 1) * size, size);
                const Choice choice = options.choose(c, h, s);
                const bool no_data = (choice.flags & (SKIPPED | NO_DATA)) != 0;
                body.insert(body.end(),
                            {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                             static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(g.size_code),
                             choice.flags, static_cast<std::uint8_t>(no_data ? 0 : teledisk_crc(sector))});
                if (no_data) continue;
                Choice::Method method = choice.method;
                const Bytes patterns = as_patterns(sector), runs = as_runs(sector);
                if (method == Choice::AUTO) {
                    method = patterns.size() == 4 ? Choice::PATTERN
                             : runs.size() < size ? Choice::RUNS
                                                  : Choice::RAW;
                }
                const Bytes data = method == Choice::PATTERN ? patterns
                                   : method == Choice::RUNS  ? runs
                                                             : Bytes(sector.begin(), sector.end());
                put16(body, data.size() + 1);
                body.push_back(static_cast<std::uint8_t>(method == Choice::PATTERN ? 1
                                                         : method == Choice::RUNS  ? 2
                                                                                   : 0));
                body.insert(body.end(), data.begin(), data.end());
            }
        }
    }
    body.push_back(0xFF);
    if (options.advanced) body = lzhuf_compress(body);
    header.insert(header.end(), body.begin(), body.end());
    return header;
}

}  // namespace td0_test
