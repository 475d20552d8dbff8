// The checker on the host: a HostMachine and the table position that the
// build stamped into this very executable.
#include <cstdint>

#include "diskcheck/checker.h"
#include "diskcheck/stamp_field.h"
#include "dos/host/host_machine.h"
#include "dos/little_endian.h"

namespace {

std::int32_t database_offset() {
    // Volatile, so the value is read from the stamped file image instead
    // of being folded to the zero it was linked with.
    static const volatile diskcheck::StampField field = diskcheck::unstamped_field();
    std::uint8_t value[4];
    for (int i = 0; i < 4; ++i) {
        value[i] = field.value[i];
    }
    return static_cast<std::int32_t>(dos::load_le32(value));
}

}  // namespace

int main(int argc, char** argv) {
    const auto machine = dos::HostMachine::start(argc, argv);
    const std::uint8_t status = diskcheck::run_checker(*machine, database_offset());
    machine->terminate(status);
}
