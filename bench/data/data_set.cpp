#include "bench/data/data_set.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bench/data/bench_data.h"
#include "bench/data/real_data.h"
#include "bench/data/wad_lumps.h"

namespace bench_data {

std::string_view set_name(Set set) {
    switch (set) {
        case Set::TEXT:
            return "text";
        case Set::GAME:
            return "game";
        case Set::BINARY:
            return "binary";
        case Set::GENERATED_TEXT:
            return "gen-text";
        case Set::GENERATED_GAME:
            return "gen-game";
    }
    return "";
}

bool parse_sets(std::string_view text, std::vector<Set>& sets) {
    sets.clear();
    if (text == "all") {
        sets.assign(std::begin(SETS), std::end(SETS));
        return true;
    }
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        bool known = false;
        for (Set set : SETS) {
            if (name == set_name(set)) {
                sets.push_back(set);
                known = true;
            }
        }
        if (!known) return false;
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return !sets.empty();
}

namespace {

bool write_bytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// The sprites and sounds, repeated where they run short.
bool write_game(std::uint64_t size, const std::filesystem::path& path, SetFile& file) {
    WadLumps lumps = sprites_and_sounds("/usr/share/games", size);
    if (lumps.bytes.empty()) return false;
    const std::string repeated = repeat_to_fill(lumps.bytes, size);
    file.description = "real game data that packs poorly: " + with_commas(lumps.sprites) + " sprites and " +
                       with_commas(lumps.sounds) + " sound samples of " + with_commas(lumps.files) +
                       " WAD files" + repeated;
    file.written = write_bytes(lumps.bytes, path);
    return true;
}

}  // namespace

SetFile write_set(Set set, std::uint64_t size, const std::filesystem::path& path) {
    SetFile file;
    if (set == Set::GAME) {
        if (write_game(size, path, file)) return file;
        file.description =
            "no WAD files found on this machine (Debian's freedoom adds two): generated game data instead";
        file.written = write_file(Kind::GAME, size, path);
        return file;
    }
    const bool text = set == Set::TEXT || set == Set::GENERATED_TEXT;
    const Kind generated = text ? Kind::TEXT : Kind::GAME;
    if (set == Set::TEXT || set == Set::BINARY) {
        const Gathered real = gather(text ? RealKind::TEXT : RealKind::BINARY, size);
        if (!real.bytes.empty()) {
            file.written = write_bytes(real.bytes, path);
            file.description =
                std::string(text ? "real English text: " : "real binary data: ") + real.description;
            return file;
        }
        file.description = std::string("no real ") + (text ? "text" : "binary data") +
                           " found on this machine: generated " + (text ? "text" : "game data") + " instead";
    } else {
        file.description = text ? "generated English-like text" : "generated game data";
    }
    file.written = write_file(generated, size, path);
    return file;
}

}  // namespace bench_data
