#include "bench/data/data_set.h"

#include <fstream>

#include "bench/data/bench_data.h"
#include "bench/data/real_data.h"

namespace bench_data {

std::string_view set_name(Set set) {
    switch (set) {
        case Set::TEXT:
            return "text";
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

SetFile write_set(Set set, std::uint64_t size, const std::filesystem::path& path) {
    SetFile file;
    const bool text = set == Set::TEXT || set == Set::GENERATED_TEXT;
    const Kind generated = text ? Kind::TEXT : Kind::GAME;
    if (set == Set::TEXT || set == Set::BINARY) {
        const Gathered real = gather(text ? RealKind::TEXT : RealKind::BINARY, size);
        if (!real.bytes.empty()) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(real.bytes.data()),
                      static_cast<std::streamsize>(real.bytes.size()));
            out.close();
            file.written = static_cast<bool>(out);
            file.description = std::string(text ? "real English text: " : "real binary data: ") + real.description;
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
