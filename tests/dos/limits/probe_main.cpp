// PROBE.EXE: the path probe on a DosMachine, its lines on standard output.
#include <cstdint>
#include <new>

#include "dos/msdos/dos_machine.h"
#include "tests/dos/limits/path_probe.h"

namespace {

constexpr char NEEDS_386[] = "Requires an 80386.";
alignas(dos::DosMachine) std::uint8_t machine_storage[sizeof(dos::DosMachine)];
char lines[8192];

}  // namespace

extern "C" const char* const dos_needs_386 = NEEDS_386;
extern "C" const std::uint16_t dos_needs_386_length = sizeof NEEDS_386 - 1;

extern "C" std::uint8_t dos_main() {
    dos::DosMachine& machine = *new (machine_storage) dos::DosMachine;
    const std::size_t n = dos::testing::probe_path_limits(machine, lines);
    static_cast<void>(machine.write(dos::HANDLE_STDOUT, {reinterpret_cast<const std::uint8_t*>(lines), n}));
    return 0;
}
