#include "install/system_checks.h"

#include <cstdint>

#include "install/fatal_exit.h"

namespace install {

namespace {

// Bits 12 to 15 of FLAGS: stuck at 1 on the 8086 class, held at 0 by the
// 80286 in real mode, free on the 80386 and later.
constexpr std::uint16_t HIGH_FLAG_BITS = 0xF000;
// FLAGS as a program starts with them: interrupts on, reserved bit 1 set.
constexpr std::uint16_t START_FLAGS = 0x0202;
constexpr std::uint8_t LOWEST_DOS_MAJOR = 3;

}  // namespace

void check_processor(Context& ctx) {
    const std::uint16_t cleared =
        ctx.machine.flags_round_trip(static_cast<std::uint16_t>(START_FLAGS & ~HIGH_FLAG_BITS));
    if ((cleared & HIGH_FLAG_BITS) == HIGH_FLAG_BITS) fatal_exit(ctx, ctx.layout.msg_needs_386);
    // FLAGS now hold `cleared`: that is the copy the second test starts from.
    const std::uint16_t set =
        ctx.machine.flags_round_trip(static_cast<std::uint16_t>(cleared | HIGH_FLAG_BITS));
    if ((set & HIGH_FLAG_BITS) == 0) fatal_exit(ctx, ctx.layout.msg_needs_386);
}

void check_dos_version(Context& ctx) {
    const auto major = static_cast<std::uint8_t>(ctx.machine.dos_version() & 0xFFu);
    if (major < LOWEST_DOS_MAJOR) fatal_exit(ctx, ctx.layout.msg_needs_dos3);
}

void check_vga(Context& ctx) {
    // Only a VGA BIOS performs the read; DAC values are 0 to 63, so a read
    // always changes the first byte.
    const Ref probe = ctx.layout.dac_probe;
    ctx.machine.read_dac_block(0, 1, ctx.data.from(probe).first(3));
    if (ctx.data.byte(probe) == DAC_PROBE_RED &&
        ctx.data.byte(static_cast<Ref>(probe + 1)) == DAC_PROBE_GREEN)
        fatal_exit(ctx, ctx.layout.msg_needs_vga);
}

}  // namespace install
