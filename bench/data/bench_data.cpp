#include "bench/data/bench_data.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "dos/ascii_case.h"

namespace bench_data {

namespace {

// splitmix64: small, fast and fully specified.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1.
    std::uint32_t below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
    }
    bool one_in(std::uint32_t n) { return below(n) == 0; }
    // 1 + a geometric count with mean about `mean`, capped.
    std::uint32_t run(std::uint32_t mean, std::uint32_t cap) {
        std::uint32_t n = 1;
        while (n < cap && !one_in(mean)) ++n;
        return n;
    }

  private:
    std::uint64_t state_;
};

using Bytes = std::vector<std::uint8_t>;

// The most frequent English words, most frequent first.
constexpr std::string_view COMMON_WORDS =
    "the of and to a in is that it was for on are as with his they be at one have this from or had by "
    "not word but what some we can out other were all there when up use your how said an each she which "
    "do their time if will way about many then them write would like so these her long make thing see "
    "him two has look more day could go come did number sound no most people my over know water than "
    "call first who may down side been now find any new work part take get place made live where after "
    "back little only round man year came show every good me give our under name very through just form "
    "sentence great think say help low line differ turn cause much mean before move right boy old too "
    "same tell does set three want air well also play small end put home read hand port large spell add "
    "even land here must big high such follow act why ask men change went light kind off need house "
    "picture try us again animal point mother world near build self earth father head stand own page "
    "should country found answer school grow study still learn plant cover food sun four between state "
    "keep eye never last let thought city tree cross farm hard start might story saw far sea draw left "
    "late run while press close night real life few north open seem together next white children begin "
    "got walk example ease paper group always music those both mark often letter until mile river car "
    "feet care second book carry took science eat room friend began idea fish mountain stop once base "
    "hear horse cut sure watch colour face wood main enough plain girl usual young ready above ever red "
    "list though feel talk bird soon body dog family direct pose leave song measure door product black "
    "short numeral class wind question happen complete ship area half rock order fire south problem "
    "piece told knew pass since top whole king space heard best hour better true during hundred five "
    "remember step early hold west ground interest reach fast verb sing listen six table travel less "
    "morning ten simple several vowel toward war lay against pattern slow centre love person money serve "
    "appear road map rain rule govern pull cold notice voice unit power town fine certain fly fall lead "
    "cry dark machine note wait plan figure star box noun field rest correct able pound done beauty "
    "drive stood contain front teach week final gave green quick develop ocean warm free minute strong "
    "special mind behind clear tail produce fact street inch multiply nothing course stay wheel full "
    "force blue object decide surface deep moon island foot system busy test record boat common gold "
    "possible plane stead dry wonder laugh thousand ago ran check game shape equate miss brought heat "
    "snow tire bring yes distant fill east paint language among";

constexpr std::array<std::string_view, 40> SYLLABLES = {
    "ka",  "ron", "val", "thra", "ne",  "dor", "mi",  "sel", "ar",  "go",  "lin", "tes", "mor", "ush",
    "ven", "al",  "qui", "ber",  "ost", "ra",  "en",  "il",  "dra", "kor", "ith", "an",  "es",  "wyn",
    "fel", "ta",  "or",  "ul",   "bra", "cas", "dun", "er",  "hal", "ive", "mar", "sto"};

// Words by rank: the common words, then made-up names and rare words.
std::vector<std::string> word_list(Random& rng) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < COMMON_WORDS.size();) {
        const std::size_t end = std::min(COMMON_WORDS.find(' ', at), COMMON_WORDS.size());
        words.emplace_back(COMMON_WORDS.substr(at, end - at));
        at = end + 1;
    }
    const std::size_t common = words.size();
    while (words.size() < common + 6000) {
        std::string w;
        for (std::uint32_t n = 2 + rng.below(3); n > 0; --n) w += SYLLABLES[rng.below(SYLLABLES.size())];
        words.push_back(w);
    }
    return words;
}

// Zipf's law: the word of rank r comes with weight 1 / r.
class TextMaker {
  public:
    explicit TextMaker(std::uint64_t seed) : rng_(seed), words_(word_list(rng_)) {
        double total = 0;
        for (std::size_t r = 0; r < words_.size(); ++r) {
            total += 1.0 / static_cast<double>(r + 1);
            cumulative_.push_back(total);
        }
        for (double& c : cumulative_) c /= total;
    }

    // One paragraph, in lines of at most 72 columns with DOS line ends,
    // and a blank line after it.
    void next(Bytes& out) {
        const std::uint32_t sentences = 2 + rng_.below(6);
        std::size_t column = 0;
        for (std::uint32_t s = 0; s < sentences; ++s) {
            const std::uint32_t count = 4 + rng_.below(14);
            for (std::uint32_t k = 0; k < count; ++k) {
                std::string w = words_[pick()];
                if (k == 0) w[0] = dos::ascii_upper(w[0]);
                if (k + 1 == count) {
                    w += rng_.one_in(12) ? "?" : rng_.one_in(20) ? "!" : ".";
                } else if (rng_.one_in(9)) {
                    w += ",";
                }
                if (column > 0 && column + 1 + w.size() > 72) {
                    put(out, "\r\n");
                    column = 0;
                }
                if (column > 0) {
                    put(out, " ");
                    ++column;
                }
                put(out, w);
                column += w.size();
            }
        }
        put(out, "\r\n\r\n");
    }

  private:
    std::size_t pick() {
        const double u = static_cast<double>(rng_.next() >> 11) * 0x1.0p-53;
        return static_cast<std::size_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) -
                                        cumulative_.begin());
    }
    static void put(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

    Random rng_;
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
};

// Game data as a level file holds it: records of palettes, tiles, maps,
// sprites and a little noise (sampled sound), drawn in varying order.
class GameMaker {
  public:
    explicit GameMaker(std::uint64_t seed) : rng_(seed) {}

    void next(Bytes& out) {
        const std::uint32_t pick = rng_.below(100);
        if (pick < 4) {
            palette(out);
        } else if (pick < 40) {
            tiles(out);
        } else if (pick < 60) {
            map(out);
        } else if (pick < 88) {
            sprite(out);
        } else {
            noise(out);
        }
    }

  private:
    // 256 VGA colours of 6 bits a channel, in ramps between random ends.
    void palette(Bytes& out) {
        for (int ramp = 0; ramp < 16; ++ramp) {
            std::array<int, 3> from{}, to{};
            for (int c = 0; c < 3; ++c) {
                from[c] = static_cast<int>(rng_.below(64));
                to[c] = static_cast<int>(rng_.below(64));
            }
            for (int i = 0; i < 16; ++i) {
                for (int c = 0; c < 3; ++c)
                    out.push_back(static_cast<std::uint8_t>(from[c] + (to[c] - from[c]) * i / 15));
            }
        }
    }

    // A sheet of 16 x 16 tiles, each of a few colours from one ramp, in
    // horizontal runs; rows often repeat the row above.
    void tiles(Bytes& out) {
        for (std::uint32_t t = 4 + rng_.below(12); t > 0; --t) {
            const std::uint8_t base = static_cast<std::uint8_t>(rng_.below(16) * 16);
            std::array<std::uint8_t, 16> row{};
            for (int y = 0; y < 16; ++y) {
                if (y == 0 || !rng_.one_in(3)) {
                    for (int x = 0; x < 16;) {
                        const std::uint8_t colour = static_cast<std::uint8_t>(base + rng_.below(5));
                        for (std::uint32_t n = rng_.run(4, 16); n > 0 && x < 16; --n)
                            row[static_cast<std::size_t>(x++)] = colour;
                    }
                }
                out.insert(out.end(), row.begin(), row.end());
            }
        }
    }

    // A 64 x 64 map of tile numbers: regions of one ground tile with paths
    // and scattered objects.
    void map(Bytes& out) {
        std::array<std::uint8_t, 64 * 64> cells{};
        const std::uint8_t ground = static_cast<std::uint8_t>(rng_.below(8));
        cells.fill(ground);
        for (std::uint32_t r = 3 + rng_.below(6); r > 0; --r) {
            const std::uint32_t x0 = rng_.below(64), y0 = rng_.below(64);
            const std::uint32_t w = 4 + rng_.below(20), h = 4 + rng_.below(20);
            const std::uint8_t tile = static_cast<std::uint8_t>(8 + rng_.below(24));
            for (std::uint32_t y = y0; y < std::min<std::uint32_t>(64, y0 + h); ++y)
                for (std::uint32_t x = x0; x < std::min<std::uint32_t>(64, x0 + w); ++x)
                    cells[y * 64 + x] = tile;
        }
        for (std::uint32_t o = 10 + rng_.below(40); o > 0; --o)
            cells[rng_.below(64 * 64)] = static_cast<std::uint8_t>(32 + rng_.below(64));
        out.insert(out.end(), cells.begin(), cells.end());
    }

    // A 32 x 32 sprite: a transparent background (0) around an outlined
    // body of a few shades.
    void sprite(Bytes& out) {
        const std::uint8_t shade = static_cast<std::uint8_t>(16 + rng_.below(14) * 16);
        const int cx = 16, cy = 16;
        const int rx = 6 + static_cast<int>(rng_.below(9)), ry = 6 + static_cast<int>(rng_.below(9));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int dx = x - cx, dy = y - cy;
                const int d = dx * dx * ry * ry + dy * dy * rx * rx;
                const int r = rx * rx * ry * ry;
                std::uint8_t p = 0;
                if (d <= r)
                    p = d > r * 3 / 4
                            ? 15
                            : static_cast<std::uint8_t>(shade + (y * 4 / 32) + (rng_.one_in(6) ? 1 : 0));
                out.push_back(p);
            }
        }
    }

    // Sampled sound: 8-bit unsigned, a wandering wave with hiss.
    void noise(Bytes& out) {
        int level = 128;
        for (std::uint32_t n = 512 + rng_.below(1536); n > 0; --n) {
            level += static_cast<int>(rng_.below(33)) - 16;
            level = std::clamp(level, 0, 255);
            out.push_back(static_cast<std::uint8_t>(level));
        }
    }

    Random rng_;
};

template <typename Maker>
void produce(Maker& maker, std::uint64_t size,
             const std::function<void(std::span<const std::uint8_t>)>& take) {
    constexpr std::size_t PIECE = 1 << 20;
    Bytes piece;
    piece.reserve(PIECE + 65536);
    while (size > 0) {
        while (piece.size() < PIECE && piece.size() < size) maker.next(piece);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({piece.size(), PIECE, size}));
        take(std::span<const std::uint8_t>(piece).first(n));
        piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
        size -= n;
    }
}

}  // namespace

std::string_view name(Kind kind) { return kind == Kind::TEXT ? "text" : "game"; }

bool parse_kind(std::string_view text, Kind& kind) {
    for (Kind k : KINDS) {
        if (text == name(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

void stream(Kind kind, std::uint64_t size, const std::function<void(std::span<const std::uint8_t>)>& take,
            std::uint64_t seed) {
    if (kind == Kind::TEXT) {
        TextMaker maker(seed);
        produce(maker, size, take);
    } else {
        GameMaker maker(seed);
        produce(maker, size, take);
    }
}

std::vector<std::uint8_t> make(Kind kind, std::size_t size, std::uint64_t seed) {
    Bytes out;
    out.reserve(size);
    stream(
        kind, size,
        [&](std::span<const std::uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); },
        seed);
    return out;
}

bool write_file(Kind kind, std::uint64_t size, const std::filesystem::path& path, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    stream(
        kind, size,
        [&](std::span<const std::uint8_t> piece) {
            out.write(reinterpret_cast<const char*>(piece.data()),
                      static_cast<std::streamsize>(piece.size()));
        },
        seed);
    out.close();
    return static_cast<bool>(out);
}

}  // namespace bench_data
