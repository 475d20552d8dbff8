#include "tools/mkdisks/demo_readme.h"

#include <string_view>

namespace mkdisks {

namespace {

constexpr std::string_view README = R"(                              KORVAL THRANE
                              =============

                        Demonstration disk set

This disk set was made by mkdisks, the maintainers' tool of the Korval
Thrane installation kit. Its game data is generated: the installer treats it
exactly as it treats the real game, but KORVAL.EXE only prints a line.


SYSTEM REQUIREMENTS

    - an 80386 processor or better
    - DOS 3.00 or later
    - a VGA video card
    - 4 Mb free on your hard disk


INSTALLING THE GAME

    1. Put disk 1 in drive A: and type   A:   then press ENTER.
    2. Type   INSTALL   and press ENTER.
    3. Type the letter of the hard disk the game should go on.
    4. Press ENTER to use the directory \KORVAL, or N to type another one.
    5. When asked, put disk 2 in drive A: and press ENTER.

To play, go to the game's directory and type   KORVAL   then press ENTER.


CHECKING THE DISKS

If the installer reports a read error, run DISKCHEK from disk 1. It checks
every file on the disk and prints OK or FAIL for each one.


KEYS

    Cursor keys     walk and climb
    Space           jump
    Ctrl            use the weapon in hand
    Alt             pick up or drop
    F1              help
    F2 / F3         save / load the game
    Esc             pause; Esc again to quit


Thank you for playing Korval Thrane.
)";

}  // namespace

std::vector<std::uint8_t> make_demo_readme() {
    std::vector<std::uint8_t> bytes;
    for (char c : README) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return bytes;
}

}  // namespace mkdisks
