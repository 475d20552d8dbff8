#include "tools/mkdisks/demo_resources.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/mkdisks/byte_writer.h"
#include "tools/mkdisks/prng.h"

namespace mkdisks {

namespace {

constexpr int PALETTE_COUNT = 12;
constexpr int LEVEL_COUNT = 12;
constexpr int MAP_WIDTH = 256;
constexpr int MAP_HEIGHT = 128;
constexpr int SCREEN_COUNT = 4;
constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SPRITE_COUNT = 256;
constexpr int SPRITE_SIDE = 32;
constexpr std::size_t DIALOGUE_BYTES = 96 * 1024;
constexpr std::size_t MUSIC_BYTES = 512 * 1024;
constexpr std::size_t EFFECTS_BYTES = 344 * 1024;
constexpr std::size_t SPEECH_BYTES = 384 * 1024;

std::string numbered(std::string_view stem, int number, std::string_view extension) {
    std::string name(stem);
    name += static_cast<char>('0' + number / 10);
    name += static_cast<char>('0' + number % 10);
    name += extension;
    return name;
}

// 16 hues of 16 shades each, as 6-bit DAC values.
void add_palette(ByteWriter& out, int variant) {
    static constexpr std::array<std::array<int, 3>, 16> HUES{{{63, 63, 63},
                                                              {63, 0, 0},
                                                              {0, 63, 0},
                                                              {0, 0, 63},
                                                              {63, 63, 0},
                                                              {0, 63, 63},
                                                              {63, 0, 63},
                                                              {63, 32, 0},
                                                              {32, 16, 0},
                                                              {20, 40, 20},
                                                              {40, 40, 50},
                                                              {50, 30, 30},
                                                              {10, 20, 40},
                                                              {63, 48, 32},
                                                              {30, 50, 63},
                                                              {45, 45, 45}}};
    for (int color = 0; color < 256; ++color) {
        const std::array<int, 3>& hue = HUES[(color / 16 + variant) % 16];
        const int shade = color % 16;
        for (int channel : hue) out.u8(static_cast<std::uint8_t>(channel * shade / 15));
    }
}

// 256 tiles of 16 by 16 pixels: flat fills, bricks, planks and dotted
// earth, each in its own colour band.
std::vector<std::uint8_t> make_tiles(Prng& prng) {
    ByteWriter out;
    for (int tile = 0; tile < 256; ++tile) {
        const int band = (tile % 16) * 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                int shade = 8;
                switch (tile / 64) {
                    case 0:
                        break;
                    case 1:
                        shade = (y % 4 == 0 || (x + (y / 4 % 2) * 4) % 8 == 0) ? 3 : 10;
                        break;
                    case 2:
                        shade = x % 5 == 0 ? 4 : 6 + y / 4;
                        break;
                    default:
                        shade = prng.below(8) == 0 ? 2 + prng.below(12) : 7;
                        break;
                }
                out.u8(static_cast<std::uint8_t>(band + shade));
            }
        }
    }
    return std::move(out.bytes());
}

// A side view: sky, a rolling ground line, earth and rock below it,
// platforms, ladders and a few items.
std::vector<std::uint8_t> make_level_map(Prng& prng, int level) {
    enum : std::uint8_t { SKY = 0, CLOUD = 1, GRASS = 2, EARTH = 3, ROCK = 4, PLATFORM = 5, LADDER = 6 };
    std::array<std::array<std::uint8_t, MAP_WIDTH>, MAP_HEIGHT> map{};
    int ground = MAP_HEIGHT * 3 / 4;
    for (int x = 0; x < MAP_WIDTH; ++x) {
        if (prng.below(12) == 0) ground += static_cast<int>(prng.below(5)) - 2;
        ground = std::max(MAP_HEIGHT / 2, std::min(MAP_HEIGHT - 8, ground));
        for (int y = 0; y < MAP_HEIGHT; ++y) {
            std::uint8_t tile = SKY;
            if (y == ground)
                tile = GRASS;
            else if (y > ground + 12)
                tile = ROCK;
            else if (y > ground)
                tile = EARTH;
            map[y][x] = tile;
        }
    }
    for (int cloud = 0; cloud < 12; ++cloud) {
        const int y = static_cast<int>(prng.below(MAP_HEIGHT / 4));
        const int x = static_cast<int>(prng.below(MAP_WIDTH - 16));
        for (int i = 0, length = 4 + static_cast<int>(prng.below(12)); i < length; ++i) map[y][x + i] = CLOUD;
    }
    for (int platform = 0; platform < 24 + level; ++platform) {
        const int y = MAP_HEIGHT / 4 + static_cast<int>(prng.below(MAP_HEIGHT / 3));
        const int x = static_cast<int>(prng.below(MAP_WIDTH - 24));
        for (int i = 0, length = 4 + static_cast<int>(prng.below(20)); i < length; ++i)
            map[y][x + i] = PLATFORM;
        for (int down = y + 1; down < MAP_HEIGHT && map[down][x] == SKY; ++down) map[down][x] = LADDER;
    }
    for (int item = 0; item < 40; ++item) {
        const int y = static_cast<int>(prng.below(MAP_HEIGHT));
        const int x = static_cast<int>(prng.below(MAP_WIDTH));
        if (map[y][x] == SKY) map[y][x] = static_cast<std::uint8_t>(16 + prng.below(16));
    }
    ByteWriter out;
    out.text("MAP");
    out.u8(static_cast<std::uint8_t>(level));
    out.u16(MAP_WIDTH);
    out.u16(MAP_HEIGHT);
    for (const auto& row : map) {
        for (std::uint8_t tile : row) out.u8(tile);
    }
    return std::move(out.bytes());
}

// A 320 by 200 picture with its palette: a banded sky, hills in front of
// it, and stars.
std::vector<std::uint8_t> make_screen(Prng& prng, int number) {
    ByteWriter out;
    add_palette(out, number);
    int hill = SCREEN_HEIGHT * 2 / 3;
    std::array<int, SCREEN_WIDTH> horizon{};
    for (int& height : horizon) {
        hill += static_cast<int>(prng.below(3)) - 1;
        hill = std::max(SCREEN_HEIGHT / 2, std::min(SCREEN_HEIGHT - 20, hill));
        height = hill;
    }
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            std::uint8_t pixel = static_cast<std::uint8_t>(16 * 12 + y * 16 / SCREEN_HEIGHT);
            if (y >= horizon[x])
                pixel = static_cast<std::uint8_t>(16 * 9 + 4 + (y - horizon[x]) / 8 % 8);
            else if (y < SCREEN_HEIGHT / 3 && prng.below(400) == 0)
                pixel = 15;
            out.u8(pixel);
        }
    }
    return std::move(out.bytes());
}

// Figures on a transparent (0) ground: an oval body in one colour band,
// shaded in steps, with a regular dither.
std::vector<std::uint8_t> make_sprites(Prng& prng) {
    ByteWriter out;
    out.u16(SPRITE_COUNT);
    out.u16(SPRITE_SIDE);
    for (int sprite = 0; sprite < SPRITE_COUNT; ++sprite) {
        const int band = 16 * static_cast<int>(1 + prng.below(15));
        const int rx = 6 + static_cast<int>(prng.below(9));
        const int ry = 8 + static_cast<int>(prng.below(7));
        for (int y = 0; y < SPRITE_SIDE; ++y) {
            for (int x = 0; x < SPRITE_SIDE; ++x) {
                const int dx = x - SPRITE_SIDE / 2;
                const int dy = y - SPRITE_SIDE / 2;
                std::uint8_t pixel = 0;
                if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) {
                    pixel = static_cast<std::uint8_t>(band + 4 + (y / 6) + ((x + y) % 4 == 0 ? 1 : 0));
                }
                out.u8(pixel);
            }
        }
    }
    return std::move(out.bytes());
}

// The game's spoken lines, "NAME: sentence.", CR LF, from a small
// vocabulary: repetitive, as such text is.
std::vector<std::uint8_t> make_dialogue(Prng& prng) {
    static constexpr std::array<std::string_view, 8> SPEAKERS{"KORVAL", "VESSA",  "OLD MARN", "THE WARDEN",
                                                              "GUARD",  "TALLIS", "MERCHANT", "THE VOICE"};
    static constexpr std::array<std::string_view, 12> OPENINGS{
        "The northern gate", "The old tower", "My brother",  "The river", "Your sword",    "The council",
        "This key",          "The last ship", "Our village", "The mine",  "Thrane's army", "The bridge"};
    static constexpr std::array<std::string_view, 12> ENDINGS{
        "has fallen to the raiders",  "will not hold until dawn", "was seen beyond the marsh",
        "is guarded day and night",   "opens only for the king",  "must be found before winter",
        "lies under the black hill",  "can still be saved",       "is not what it seems",
        "was lost in the great fire", "waits for your answer",    "burns in the valley"};
    ByteWriter out;
    while (out.size() < DIALOGUE_BYTES) {
        out.text(SPEAKERS[prng.below(SPEAKERS.size())]);
        out.text(": ");
        out.text(OPENINGS[prng.below(OPENINGS.size())]);
        out.text(" ");
        out.text(ENDINGS[prng.below(ENDINGS.size())]);
        out.text(prng.below(3) == 0 ? "!\r\n" : ".\r\n");
    }
    out.bytes().resize(DIALOGUE_BYTES);
    return std::move(out.bytes());
}

// Digitised sound, 8-bit unsigned at 11,025 Hz: to a packer, noise.
std::vector<std::uint8_t> make_sound(Prng& prng, std::size_t size) {
    ByteWriter out;
    out.text("SND");
    out.u8(8);
    out.u16(11025);
    while (out.size() < size) out.u8(prng.byte());
    return std::move(out.bytes());
}

}  // namespace

std::vector<Resource> make_demo_resources() {
    Prng prng(0x4B4F5256414C4646ULL);
    std::vector<Resource> resources;
    for (int i = 0; i < PALETTE_COUNT; ++i) {
        ByteWriter palette;
        add_palette(palette, i);
        resources.push_back({numbered("PAL", i, ".PAL"), std::move(palette.bytes())});
    }
    resources.push_back({"TILES.GFX", make_tiles(prng)});
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        resources.push_back({numbered("LEVEL", level, ".MAP"), make_level_map(prng, level)});
    }
    for (int i = 0; i < SCREEN_COUNT; ++i)
        resources.push_back({numbered("SCREEN", i, ".SCR"), make_screen(prng, i)});
    resources.push_back({"SPRITES.GFX", make_sprites(prng)});
    resources.push_back({"DIALOGUE.TXT", make_dialogue(prng)});
    resources.push_back({"MUSIC.SND", make_sound(prng, MUSIC_BYTES)});
    resources.push_back({"EFFECTS.SND", make_sound(prng, EFFECTS_BYTES)});
    resources.push_back({"SPEECH.SND", make_sound(prng, SPEECH_BYTES)});
    return resources;
}

}  // namespace mkdisks
