// DISKCHEK.EXE: the checker on a DosMachine. The table lies directly
// behind the load image that the MZ header declares, so DATABASE_OFFSET
// is that image's length, which the linker script computes (__exe_len).
#include <cstdint>
#include <new>

#include "diskcheck/checker.h"
#include "dos/msdos/dos_machine.h"

namespace {

constexpr char NEEDS_386[] = "Requires an 80386 processor or later.";

// Placed in uninitialised storage: as a constant-initialised object its
// vtable pointer would put all of it into the file.
alignas(dos::DosMachine) std::uint8_t machine_storage[sizeof(dos::DosMachine)];

}  // namespace

// An absolute symbol: its "address" is the length.
extern "C" const char __exe_len[];

// The start-up's message for a processor below the 80386 (exit code 1).
extern "C" const char* const dos_needs_386 = NEEDS_386;
extern "C" const std::uint16_t dos_needs_386_length = sizeof NEEDS_386 - 1;

extern "C" std::uint8_t dos_main() {
    dos::DosMachine& machine = *new (machine_storage) dos::DosMachine;
    const auto database_offset = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(__exe_len));
    return diskcheck::run_checker(machine, database_offset);
}
