#include "tools/mkdisks/disk_image.h"

#include <memory>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace {

void check(std::uint16_t dos_error, const std::string& what) {
    if (dos_error != 0) throw Error(what + " (DOS error " + std::to_string(dos_error) + ")");
}

}  // namespace

std::vector<std::uint8_t> make_disk_image(const std::vector<SetFile>& files, const std::string& volume_label,
                                          std::uint32_t serial, dos::fat::Stamp stamp) {
    auto device = std::make_unique<dos::fat::MemoryDevice>(
        dos::fat::format_floppy(dos::fat::FORMAT_1440K, volume_label, serial, stamp.time, stamp.date));
    const dos::fat::MemoryDevice& bytes = *device;
    dos::fat::Volume::Mounted mounted = dos::fat::Volume::mount(std::move(device));
    if (!mounted.volume) throw Error("the blank image does not mount: " + mounted.error);
    dos::fat::Volume& volume = *mounted.volume;
    volume.set_clock([stamp] { return stamp; });

    const std::string image = "the image " + volume_label;
    for (const SetFile& file : files) {
        const auto created = volume.create(dos::fat::Dir{}, file.name, 0);
        check(created.error, "cannot put " + file.name + " on " + image);
        const auto opened = volume.open(created.value);
        const auto written = volume.write(*opened, 0, file.bytes);
        check(written.error, "cannot write " + file.name + " on " + image);
        if (written.value != file.bytes.size()) throw Error(file.name + " does not fit on " + image);
    }
    return {bytes.bytes().begin(), bytes.bytes().end()};
}

}  // namespace mkdisks
