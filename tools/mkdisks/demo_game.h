// The demo set's game: what mkdisks demo puts on the disks, and what an
// installation of it must give back.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdisks {

struct GameFiles {
    std::vector<std::uint8_t> executable;  // becomes KORVAL.0, installed as KORVAL.EXE
    std::vector<std::uint8_t> readme;      // README.TXT
    std::vector<std::uint8_t> data;        // packed into KORVAL.DAT, unpacked as KORVAL.LFF
};

GameFiles make_demo_game();

}  // namespace mkdisks
