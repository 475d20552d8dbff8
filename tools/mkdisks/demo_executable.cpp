#include "tools/mkdisks/demo_executable.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "tools/mkdisks/byte_writer.h"
#include "tools/mkdisks/prng.h"

namespace mkdisks {

namespace {

constexpr std::size_t HEADER_BYTES = 32;
constexpr std::uint16_t STACK_PARAGRAPHS = 0x40;

constexpr std::string_view MESSAGE =
    "Korval Thrane (demo set)\r\n"
    "This stands in for the game: the kit installs it, but it does not play.\r\n$";

// push cs / pop ds / mov dx,MESSAGE / mov ah,9 / int 21h / mov ax,4C00h / int 21h
constexpr std::array<std::uint8_t, 14> CODE{0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                            0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

// What a real game carries behind its entry code: tables, strings and a lot
// of machine code, here imitated by noise.
void add_game_body(ByteWriter& image) {
    Prng prng(0x4B4F5256414C30ULL);
    for (int i = 0; i < 256; ++i) {
        // A rising quarter wave in 1.15 fixed point, by the parabola
        // approximation: no floating point, the same bytes everywhere.
        const std::int32_t x = i * 128 / 256;
        image.u16(static_cast<std::uint16_t>(x * (256 - x) * 32767 / (128 * 128)));
    }
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int row = 0; row < 16; ++row) image.u8(row < 2 || row > 13 ? 0 : prng.byte() & 0x7E);
    }
    for (std::string_view text :
         {"Loading KORVAL.LFF$", "Not enough memory to run Korval Thrane$", "Press F1 for help$",
          "Sound Blaster not found, using the PC speaker$", "Game saved.$", "Really quit? (Y/N)$"}) {
        image.text(text);
        image.u8(0);
    }
    for (int i = 0; i < 216 * 1024; ++i) image.u8(prng.byte());
    for (int i = 0; i < 2048; ++i) image.u8(0);
}

}  // namespace

std::vector<std::uint8_t> make_demo_executable() {
    ByteWriter image;
    image.field("", HEADER_BYTES);
    for (std::uint8_t byte : CODE) image.u8(byte);
    image.text(MESSAGE);
    add_game_body(image);

    const std::size_t size = image.size();
    const std::size_t module_paragraphs = (size - HEADER_BYTES + 15) / 16;
    ByteWriter header;
    header.text("MZ");
    header.u16(static_cast<std::uint16_t>(size % 512));
    header.u16(static_cast<std::uint16_t>((size + 511) / 512));
    header.u16(0);                                              // relocations
    header.u16(HEADER_BYTES / 16);                              // header paragraphs
    header.u16(STACK_PARAGRAPHS);                               // least extra memory: the stack
    header.u16(0xFFFF);                                         // most extra memory
    header.u16(static_cast<std::uint16_t>(module_paragraphs));  // SS, just past the image
    header.u16(STACK_PARAGRAPHS * 16);                          // SP
    header.u16(0);                                              // checksum, unused by DOS
    header.u16(0);                                              // IP
    header.u16(0);                                              // CS
    header.u16(0x1C);                                           // relocation table offset
    header.u16(0);                                              // overlay number
    std::vector<std::uint8_t>& bytes = image.bytes();
    std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
    return bytes;
}

}  // namespace mkdisks
