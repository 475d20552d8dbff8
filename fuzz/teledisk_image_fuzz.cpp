// The TeleDisk reader, advanced compression included, on any bytes
// (track_image_checks.h).

#include "dos/host/drives/images/teledisk_image.h"
#include "fuzz/track_image_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_track_image(dos::images::read_teledisk(std::span(data, size)));
    return 0;
}
