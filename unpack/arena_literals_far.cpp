// copy_literals for the DOS build: one loop in 386 code that keeps the raw
// bytes' segment in FS and the window's in ES, the step table in BX for
// XLAT and the run's rest in BP. A stretch of bytes that stand for
// themselves costs four instructions a byte to find (LODS, XLAT, CMP,
// LOOPE) and one REP MOVSB from segment to segment; a code, one lookup of
// its arena offset and one REP MOVSB out of the near segment; an escaped
// byte, one STOSB. Offsets stay below 64 KiB in both segments: an item
// begins only where 255 bytes of room are left, and the room is cut one
// byte short of the segment's end, so DI never wraps.
#include <cstddef>

#include "dos/msdos/far_memory.h"
#include "unpack/arena_expansions.h"

namespace unpack {

std::size_t ArenaExpansions::copy_literals(ConstBuffer raw, std::size_t at, std::uint16_t& left,
                                           OutputWindow& out, WindowCursor& to) {
    to.commit();
    const Buffer room = out.room();
    const std::uint32_t raw_start = raw.address() & 15u;
    const std::uint32_t out_start = room.address() & 15u;
    std::size_t room_size = room.size();
    if (room_size > 0xFFFFu - out_start) room_size = 0xFFFFu - out_start;
    if (room_size <= 255) return at;
    far_raw_end_ = static_cast<std::uint16_t>(raw_start + raw.size());
    far_room_limit_ = static_cast<std::uint16_t>(out_start + room_size - 255);
    std::uint32_t si = raw_start + static_cast<std::uint32_t>(at);
    std::uint32_t di = out_start;
    std::uint32_t cx = left;
    std::uint32_t raw_segment = dos::segment_of(raw.address());
    std::uint32_t out_segment = dos::segment_of(room.address());
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%bp\n\t"
        "movw %%dx, %%fs\n\t"
        "movw %%ax, %%es\n\t"
        "movw %%cx, %%bp\n"
        // Each item: while the run, the raw bytes and the room last.
        "1:\ttestw %%bp, %%bp\n\t"
        "jz 9f\n\t"
        "cmpw %c[raw_end](%%bx), %%si\n\t"
        "jae 9f\n\t"
        "cmpw %c[room_limit](%%bx), %%di\n\t"
        "ja 9f\n\t"
        "movb %%fs:(%%si), %%al\n\t"
        "movb %%al, %%ah\n\t"
        "xlatb\n\t"
        "cmpb $1, %%al\n\t"
        "je 5f\n\t"
        "jb 3f\n\t"
        // A code held whole in the arena, not longer than the run.
        "movzbw %%al, %%cx\n\t"
        "cmpw %%bp, %%cx\n\t"
        "ja 9f\n\t"
        "subw %%cx, %%bp\n\t"
        "incw %%si\n\t"
        "movw %%si, %%dx\n\t"
        "movzbw %%ah, %%si\n\t"
        "addw %%si, %%si\n\t"
        "movw %c[offsets](%%bx,%%si), %%si\n\t"
        "leaw %c[arena](%%bx,%%si), %%si\n\t"
        "rep movsb %%ds:(%%si), %%es:(%%di)\n\t"
        "movw %%dx, %%si\n\t"
        "jmp 1b\n"
        // The escape byte: the raw byte after it, as it is.
        "3:\tcmpb %c[escape](%%bx), %%ah\n\t"
        "jne 9f\n\t"
        "leaw 1(%%si), %%cx\n\t"
        "cmpw %c[raw_end](%%bx), %%cx\n\t"
        "jae 9f\n\t"
        "movb %%fs:1(%%si), %%al\n\t"
        "stosb\n\t"
        "addw $2, %%si\n\t"
        "decw %%bp\n\t"
        "jmp 1b\n"
        // Bytes that stand for themselves, up to the raw bytes', the run's
        // and the room's end, found and copied.
        "5:\tmovw %c[raw_end](%%bx), %%cx\n\t"
        "subw %%si, %%cx\n\t"
        "cmpw %%bp, %%cx\n\t"
        "jbe 6f\n\t"
        "movw %%bp, %%cx\n"
        "6:\tmovw %c[room_limit](%%bx), %%ax\n\t"
        "subw %%di, %%ax\n\t"
        "cmpw %%ax, %%cx\n\t"
        "jbe 7f\n\t"
        "movw %%ax, %%cx\n"
        "7:\tjcxz 9f\n\t"
        "movw %%si, %%dx\n"
        "8:\tlodsb %%fs:(%%si), %%al\n\t"
        "xlatb\n\t"
        "cmpb $1, %%al\n\t"
        "loope 8b\n\t"
        "je 4f\n\t"
        "decw %%si\n"
        "4:\tmovw %%si, %%cx\n\t"
        "subw %%dx, %%cx\n\t"
        "subw %%cx, %%bp\n\t"
        "movw %%dx, %%si\n\t"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
        "jmp 1b\n"
        "9:\tmovw %%bp, %%cx\n\t"
        "popw %%bp\n\t"
        "popw %%es"
        : "+S"(si), "+D"(di), "+c"(cx), "+d"(raw_segment), "+a"(out_segment)
        : "b"(literal_step_.data()),
          [raw_end] "i"(offsetof(ArenaExpansions, far_raw_end_) - offsetof(ArenaExpansions, literal_step_)),
          [room_limit] "i"(offsetof(ArenaExpansions, far_room_limit_) -
                           offsetof(ArenaExpansions, literal_step_)),
          [escape] "i"(offsetof(ArenaExpansions, escape_) - offsetof(ArenaExpansions, literal_step_)),
          [offsets] "i"(offsetof(ArenaExpansions, offset_) - offsetof(ArenaExpansions, literal_step_)),
          [arena] "i"(offsetof(ArenaExpansions, arena_) - offsetof(ArenaExpansions, literal_step_))
        : "memory", "cc");
    left = static_cast<std::uint16_t>(cx);
    out.advance(di - out_start);
    to.commit();
    return si - raw_start;
}

void ArenaExpansions::copy_in_arena(std::size_t to, std::size_t from, std::size_t count) {
    std::uint8_t* target = arena_.data() + to;
    const std::uint8_t* source = arena_.data() + from;
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%ds\n\t"
        "popw %%es\n\t"
        "rep movsb %%ds:(%%si), %%es:(%%di)\n\t"
        "popw %%es"
        : "+S"(source), "+D"(target), "+c"(count)
        :
        : "memory");
}

}  // namespace unpack
