// The checker on the host: a HostMachine and the table position that the
// build stamped into this very executable.
#include <cstdint>
#include <cstring>
#include <iostream>

#include "dos/host/platform/stream.h"
#include "diskcheck/checker.h"
#include "diskcheck/stamp_field.h"
#include "dos/host/host_machine.h"
#include "dos/little_endian.h"
#include "version_text.h"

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
    dos::host::platform::binary_standard_streams();
    // The host's conventions, only as the sole argument: any other command
    // line is the checker's own, as on DOS.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << "usage: DOSDRIVES=MAP korval-diskcheck\n"
                     "       DOSDRIVES=MAP korval-diskcheck build LABEL\n"
                     "\n"
                     "Checks the files of a disk against the table of checksums carried behind\n"
                     "this executable, or with \"build\" writes a new table, labelled LABEL, for\n"
                     "the current directory tree. DOSDRIVES maps DOS drives to folders and FAT\n"
                     "images, e.g. 'A=.'. See korval-diskcheck(1).\n"
                     "\n"
                     "  --help     show this text\n"
                     "  --version  show the kit's version and licence\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "korval-diskcheck" KT_VERSION_TEXT;
        return 0;
    }
    const auto machine = dos::HostMachine::start(argc, argv);
    const std::uint8_t status = diskcheck::run_checker(*machine, database_offset());
    machine->terminate(status);
}
