// The CopyQM reader on any bytes (track_image_checks.h).

#include "dos/host/drives/images/copyqm_image.h"
#include "fuzz/track_image_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_track_image(dos::images::read_copyqm(std::span(data, size)));
    return 0;
}
