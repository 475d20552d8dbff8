// copy_literals for the host build of the DOS build's fast path, in C++:
// the same stops and the same bytes as the 386 loop of the DOS build.
#include <cstring>
#include <span>

#include "unpack/arena_expansions.h"

namespace unpack {

std::size_t ArenaExpansions::copy_literals(ConstBuffer raw, std::size_t at, std::uint16_t& left,
                                           OutputWindow& out, WindowCursor& to) {
    to.commit();
    const std::span<std::uint8_t> room = out.room().host_bytes();
    const std::uint8_t* const p = raw.host_bytes().data();
    const std::size_t end = raw.size();
    // An item begins only where the room left holds a whole expansion.
    if (room.size() <= 255) return at;
    const std::size_t room_limit = room.size() - 255;
    std::size_t written = 0;
    while (left != 0 && at < end && written <= room_limit) {
        const std::uint8_t x = p[at];
        const std::size_t step = literal_step_[x];
        if (step == 1) {
            std::size_t most = end - at;
            if (most > left) most = left;
            if (most > room_limit - written) most = room_limit - written;
            if (most == 0) break;
            std::size_t plain = 1;
            while (plain < most && literal_step_[p[at + plain]] == 1) ++plain;
            std::memcpy(room.data() + written, p + at, plain);
            written += plain;
            at += plain;
            left = static_cast<std::uint16_t>(left - plain);
        } else if (step > 1) {
            if (step > left) break;
            std::memcpy(room.data() + written, arena_.data() + offset_[x], step);
            written += step;
            left = static_cast<std::uint16_t>(left - step);
            ++at;
        } else {
            if (x != escape_ || at + 1 == end) break;
            room[written++] = p[at + 1];
            --left;
            at += 2;
        }
    }
    out.advance(written);
    to.commit();
    return at;
}

void ArenaExpansions::copy_in_arena(std::size_t to, std::size_t from, std::size_t count) {
    std::memcpy(arena_.data() + to, arena_.data() + from, count);
}

}  // namespace unpack
