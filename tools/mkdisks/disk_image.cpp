#include "tools/mkdisks/disk_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

// The DOS stamp of a host file's modification time, in local time as DOS
// keeps it.
dos::fat::Stamp stamp_of(const fs::path& file) {
    struct stat st {};
    std::time_t t = ::stat(file.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    return {static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)),
            static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday)};
}

void check(std::uint16_t dos_error, const std::string& what) {
    if (dos_error != 0) throw Error(what + " (DOS error " + std::to_string(dos_error) + ")");
}

}  // namespace

void write_disk_image(const fs::path& image, const fs::path& disk_dir, const std::vector<std::string>& names,
                      const std::string& volume_label, std::uint32_t serial) {
    // A fixed serial number keeps the image the same from one run to the next.
    auto device = std::make_unique<dos::fat::MemoryDevice>(
        dos::fat::format_floppy(dos::fat::FORMAT_1440K, volume_label, serial));
    const dos::fat::MemoryDevice& bytes = *device;
    dos::fat::Volume::Mounted mounted = dos::fat::Volume::mount(std::move(device));
    if (!mounted.volume) throw Error("the blank image does not mount: " + mounted.error);
    dos::fat::Volume& volume = *mounted.volume;

    for (const std::string& name : names) {
        const fs::path host = disk_dir / name;
        const std::vector<std::uint8_t> content = read_whole_file(host);
        const dos::fat::Stamp stamp = stamp_of(host);
        volume.set_clock([stamp] { return stamp; });
        const auto created = volume.create(dos::fat::Dir{}, name, 0);
        check(created.error, "cannot put " + name + " on " + image.string());
        const auto file = volume.open(created.value);
        const auto written = volume.write(*file, 0, content);
        check(written.error, "cannot write " + name + " on " + image.string());
        if (written.value != content.size()) throw Error(name + " does not fit on " + image.string());
    }
    const fs::path part = image.string() + ".part";
    write_whole_file(part, bytes.bytes());
    fs::rename(part, image);
}

}  // namespace mkdisks
