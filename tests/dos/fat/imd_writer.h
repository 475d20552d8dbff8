// The tests' own ImageDisk writer: a raw floppy image as an .IMD, with the
// record type of each sector chosen by the test, so that every kind of
// record, interleaved numbering, the optional cylinder and head maps, stray
// sectors and tracks of another sector size can be put where a test wants
// them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace imd_test {

struct Geometry {
    std::uint32_t cylinders;
    std::uint32_t heads;
    std::uint32_t sectors;  // per track, numbered from 1
    std::uint32_t size_code = 2;  // 128 << 2 = 512 bytes
    [[nodiscard]] std::uint32_t sector_size() const { return 128u << size_code; }
};

inline constexpr Geometry FLOPPY_1440{80, 2, 18};

// Record types of the format.
enum Record : std::uint8_t {
    UNAVAILABLE = 0,
    NORMAL = 1,
    COMPRESSED = 2,
    DELETED = 3,
    DELETED_COMPRESSED = 4,
    ERROR = 5,
    ERROR_COMPRESSED = 6,
    DELETED_ERROR = 7,
    DELETED_ERROR_COMPRESSED = 8,
};

// The record a sector gets: whether it is compressed follows from its
// bytes (a compressed type for a sector of one repeated byte, else the
// normal form of the same kind), unless the choice names it.
struct Choice {
    enum Kind { PLAIN, DELETED_DATA, DATA_ERROR, DELETED_AND_ERROR, MISSING } kind = PLAIN;
    bool keep_uncompressed = false;  // a uniform sector stored whole
};

struct Options {
    // (cylinder, head, sector number) -> the record it gets.
    std::function<Choice(std::uint32_t, std::uint32_t, std::uint32_t)> choose =
        [](std::uint32_t, std::uint32_t, std::uint32_t) { return Choice{}; };
    // Tracks whose sectors are written in an interleaved order with the
    // cylinder and head maps present.
    std::function<bool(std::uint32_t, std::uint32_t)> with_maps = [](std::uint32_t, std::uint32_t) {
        return false;
    };
    std::uint8_t mode = 3;  // 500 kbps MFM
    // The cylinder each sector's ID names, written on tracks with maps.
    std::function<std::uint8_t(std::uint32_t, std::uint32_t, std::uint32_t)> id_cylinder =
        [](std::uint32_t c, std::uint32_t, std::uint32_t) { return static_cast<std::uint8_t>(c); };
    // Sectors added after a track's own, each compressed to its fill byte.
    struct Extra {
        std::uint32_t cylinder, head;
        std::uint8_t number, fill;
    };
    std::vector<Extra> extras;
    // Tracks written with another size code: each sector the first bytes of
    // its raw sector.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> size_codes;
};

inline std::uint8_t record_type(Choice c, bool uniform) {
    const bool compress = uniform && !c.keep_uncompressed;
    switch (c.kind) {
        case Choice::PLAIN: return compress ? COMPRESSED : NORMAL;
        case Choice::DELETED_DATA: return compress ? DELETED_COMPRESSED : DELETED;
        case Choice::DATA_ERROR: return compress ? ERROR_COMPRESSED : ERROR;
        case Choice::DELETED_AND_ERROR: return compress ? DELETED_ERROR_COMPRESSED : DELETED_ERROR;
        case Choice::MISSING: return UNAVAILABLE;
    }
    return NORMAL;
}

inline std::vector<std::uint8_t> to_imd(std::span<const std::uint8_t> raw, const Geometry& g,
                                        const Options& options = {}) {
    const std::uint32_t size = g.sector_size();
    if (raw.size() != std::size_t{g.cylinders} * g.heads * g.sectors * size)
        throw std::invalid_argument("the raw image does not fit the geometry");
    const std::string header = "IMD 1.18: 20/12/2026 12:00:00\r\nA test's own image\r\n\x1A";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    for (std::uint32_t c = 0; c < g.cylinders; ++c) {
        for (std::uint32_t h = 0; h < g.heads; ++h) {
            const bool maps = options.with_maps(c, h);
            const auto other_size = options.size_codes.find({c, h});
            const std::uint32_t code =
                other_size != options.size_codes.end() ? other_size->second : g.size_code;
            std::vector<Options::Extra> extras;
            for (const Options::Extra& e : options.extras) {
                if (e.cylinder == c && e.head == h) extras.push_back(e);
            }
            std::vector<std::uint8_t> numbers;
            for (std::uint32_t s = 0; s < g.sectors; ++s) {
                // 2:1 interleave on mapped tracks: 1, 10, 2, 11, ...
                const std::uint32_t half = (g.sectors + 1) / 2;
                numbers.push_back(
                    static_cast<std::uint8_t>(maps ? (s % 2 == 0 ? s / 2 : half + s / 2) + 1 : s + 1));
            }
            std::vector<std::uint8_t> all = numbers;
            for (const Options::Extra& e : extras) all.push_back(e.number);
            out.insert(out.end(), {options.mode, static_cast<std::uint8_t>(c),
                                   static_cast<std::uint8_t>(h | (maps ? 0xC0 : 0)),
                                   static_cast<std::uint8_t>(all.size()), static_cast<std::uint8_t>(code)});
            out.insert(out.end(), all.begin(), all.end());
            if (maps) {
                for (const std::uint8_t number : all) out.push_back(options.id_cylinder(c, h, number));
                out.insert(out.end(), all.size(), static_cast<std::uint8_t>(h));
            }
            for (const std::uint8_t number : numbers) {
                const std::size_t at = ((std::size_t{c} * g.heads + h) * g.sectors + number - 1) * size;
                const std::span<const std::uint8_t> sector = raw.subspan(at, std::min(size, 128u << code));
                const bool uniform =
                    std::all_of(sector.begin(), sector.end(), [&](std::uint8_t b) { return b == sector[0]; });
                const std::uint8_t type = record_type(options.choose(c, h, number), uniform);
                out.push_back(type);
                if (type == UNAVAILABLE) continue;
                if (type % 2 == 0) {
                    out.push_back(sector[0]);
                } else {
                    out.insert(out.end(), sector.begin(), sector.end());
                }
            }
            for (const Options::Extra& e : extras) out.insert(out.end(), {COMPRESSED, e.fill});
        }
    }
    return out;
}

}  // namespace imd_test
