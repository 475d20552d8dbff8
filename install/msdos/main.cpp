// INSTALL.EXE: the installer on a DosMachine. Everything is reserved when
// DOS loads the program: the machine, the data area and the decoder's state
// in the near segment, copy_buffer and the read buffer each in a segment of
// its own (section .farbss, reached only through Buffer views).
#include <cstdint>
#include <new>

#include "dos/msdos/dos_machine.h"
#include "install/context.h"
#include "install/layout.h"
#include "install/main_sequence.h"
#include "unpack/unpacker.h"

namespace {

// What the installer prints when its layout no longer fits the data area:
// a fault of the build, caught before anything else runs.
constexpr char LAYOUT_TOO_LARGE[] = "INSTALL: data area too small for its layout\r\n";
constexpr std::uint8_t EXIT_BUILD_FAULT = 255;

// Placed in uninitialised storage: as a constant-initialised object its
// vtable pointer would put all of it into the file.
alignas(dos::DosMachine) std::uint8_t machine_storage[sizeof(dos::DosMachine)];
constinit install::DataArea data_area;
constinit unpack::Unpacker unpacker;
[[gnu::section(".farbss")]] alignas(16) std::uint8_t copy_buffer[install::COPY_BUFFER_SIZE];
[[gnu::section(".farbss")]] alignas(16) std::uint8_t read_buffer[install::READ_BUFFER_SIZE];

unpack::Buffer far_buffer(const std::uint8_t* start, std::size_t size) {
    return unpack::Buffer::at_address(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(start)),
                                      size);
}

}  // namespace

// The start-up's message for a processor below the 80386, printed by its
// 8086 code: the installer's own text, bare, and then exit code 1.
extern "C" const char* const dos_needs_386 = install::TEXT_NEEDS_386;
extern "C" const std::uint16_t dos_needs_386_length = sizeof install::TEXT_NEEDS_386 - 1;

extern "C" std::uint8_t dos_main() {
    dos::DosMachine& machine = *new (machine_storage) dos::DosMachine;
    const install::Layout layout = install::lay_out(data_area);
    if (layout.overflowed) {
        static_cast<void>(machine.write(
            dos::HANDLE_STDOUT,
            {reinterpret_cast<const std::uint8_t*>(LAYOUT_TOO_LARGE), sizeof LAYOUT_TOO_LARGE - 1}));
        machine.terminate(EXIT_BUILD_FAULT);
    }
    install::LargeBuffers buffers(far_buffer(copy_buffer, sizeof copy_buffer),
                                  far_buffer(read_buffer, sizeof read_buffer));
    install::Context ctx{machine, data_area, layout, buffers, unpacker};
    install::run_install(ctx);
    return 0;
}
