// The host installer: the host's conventions (--help, --version), then the
// installer on the machine DOSDRIVES describes.
#include <cstring>
#include <iostream>
#include <memory>

#include "dos/host/platform/stream.h"
#include "dos/host/host_machine.h"
#include "install/installer.h"
#include "version_text.h"

int main(int argc, char** argv) {
    dos::host::platform::binary_standard_streams();
    // The host's conventions, only as the sole argument: any other command
    // line starts the install, as on DOS.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << "usage: DOSDRIVES=MAP korval-install\n"
                     "\n"
                     "Installs Korval Thrane from the floppy in drive A: (or the folder the\n"
                     "installer starts in) onto a drive of your choice, with the original's\n"
                     "dialogue; keys come from the terminal or standard input. DOSDRIVES maps\n"
                     "DOS drives to folders and FAT images, e.g. 'A=disk1.img,disk2.img;C=dosc'.\n"
                     "See korval-install(1).\n"
                     "\n"
                     "  --help     show this text\n"
                     "  --version  show the kit's version and licence\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "korval-install" KT_VERSION_TEXT;
        return 0;
    }
    // The arguments only reach the machine; the installer reads none.
    const std::unique_ptr<dos::HostMachine> machine = dos::HostMachine::start(argc, argv);
    install::run_installer(*machine);
}
