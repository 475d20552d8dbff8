// hold_lock FILE: takes the platform layer's write lock on FILE, as a
// program that writes an image holds it, says "locked" and keeps it until
// its standard input ends.
#include <cstdio>

#include "dos/host/platform/file.h"
#include "dos/host/platform/process.h"
#include "dos/host/platform/stream.h"
#include "dos/host/platform/utf8_path.h"

int main(int argc, char** argv) {
    dos::host::platform::binary_standard_streams();
    const std::vector<std::string> args = dos::host::platform::arguments(argc, argv);
    if (args.size() != 1) return 2;
    namespace platform = dos::host::platform;
    platform::Opened opened =
        platform::open_file(platform::path_from_utf8(args[0]), platform::Access::ReadWrite);
    if (!opened.file.is_open() || opened.file.lock_for_writing() != platform::Lock::Taken) return 1;
    std::puts("locked");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
