// The data sets every whole-program benchmark runs on: real English text,
// real game data that packs poorly (the sprites and sounds of installed
// WAD files, wad_lumps.h) and real binary data from the machine's files
// (real_data.h), then the generated text and game data (bench_data.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bench_data {

enum class Set { TEXT, GAME, BINARY, GENERATED_TEXT, GENERATED_GAME };

inline constexpr Set SETS[] = {Set::TEXT, Set::GAME, Set::BINARY, Set::GENERATED_TEXT, Set::GENERATED_GAME};

// "text", "game", "binary", "gen-text", "gen-game".
[[nodiscard]] std::string_view set_name(Set set);

// A comma-separated list of set names, or "all"; false for an unknown name.
bool parse_sets(std::string_view text, std::vector<Set>& sets);

struct SetFile {
    bool written = false;
    std::string description;  // what the file holds
};

// The first `size` bytes of the set, written to a new file. A real set the
// machine has no files for is generated data of its kind instead, and the
// description says so.
SetFile write_set(Set set, std::uint64_t size, const std::filesystem::path& path);

}  // namespace bench_data
