#include "bench/data/wad_lumps.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "bench/data/real_data.h"

namespace bench_data {

namespace {

namespace fs = std::filesystem;

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

bool is_wad(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wad";
}

// A WAD: "IWAD" or "PWAD", the lump count and the directory's offset; the
// directory has 16 bytes a lump: its offset, its size, its name in 8.
void take_lumps(const std::vector<std::uint8_t>& wad, std::uint64_t size, WadLumps& into) {
    if (wad.size() < 12 || (wad[0] != 'I' && wad[0] != 'P') || wad[1] != 'W' || wad[2] != 'A' ||
        wad[3] != 'D')
        return;
    const std::uint64_t count = le32(wad, 4);
    const std::uint64_t directory = le32(wad, 8);
    if (directory + count * 16 > wad.size()) return;
    bool in_sprites = false;
    for (std::uint64_t k = 0; k < count && into.bytes.size() < size; ++k) {
        const std::size_t entry = static_cast<std::size_t>(directory + k * 16);
        const std::uint64_t at = le32(wad, entry);
        const std::uint64_t length = le32(wad, entry + 4);
        const auto* name_bytes = reinterpret_cast<const char*>(wad.data() + entry + 8);
        const std::string_view name(name_bytes, std::find(name_bytes, name_bytes + 8, '\0') - name_bytes);
        if (name == "S_START" || name == "SS_START") {
            in_sprites = true;
            continue;
        }
        if (name == "S_END" || name == "SS_END") {
            in_sprites = false;
            continue;
        }
        const bool sound = name.starts_with("DS");
        if ((!in_sprites && !sound) || at + length > wad.size()) continue;
        const std::uint64_t n = std::min<std::uint64_t>(length, size - into.bytes.size());
        into.bytes.insert(into.bytes.end(), wad.begin() + static_cast<std::ptrdiff_t>(at),
                          wad.begin() + static_cast<std::ptrdiff_t>(at + n));
        ++(sound ? into.sounds : into.sprites);
    }
}

}  // namespace

WadLumps sprites_and_sounds(const fs::path& root, std::uint64_t size) {
    WadLumps lumps;
    for (const fs::path& path : files_under(root, true, is_wad)) {
        if (lumps.bytes.size() >= size) break;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> wad{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
        if (in.bad()) continue;
        ++lumps.files;
        take_lumps(wad, size, lumps);
    }
    return lumps;
}

}  // namespace bench_data
