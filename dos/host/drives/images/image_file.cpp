#include "dos/host/drives/images/image_file.h"

#include <array>
#include <vector>

#include "dos/host/drives/images/copyqm_image.h"
#include "dos/host/drives/images/imd_image.h"
#include "dos/host/drives/images/raw_image.h"
#include "dos/host/drives/images/teledisk_image.h"
#include "dos/host/fat/geometry.h"
#include "dos/host/platform/utf8_path.h"

namespace dos::images {
namespace {

// Far more than any floppy's image: a larger file is not one.
constexpr std::uint64_t LARGEST_FILE = 64u << 20;
constexpr std::size_t SIGNATURE_BYTES = 4;

// The formats that keep a floppy by its tracks, each known by how its
// files begin.
struct TrackFormat {
    const char* name;
    bool (*is)(std::span<const std::uint8_t>);
    TrackImage::Built (*read)(std::span<const std::uint8_t>);
};
constexpr std::array<TrackFormat, 3> TRACK_FORMATS{{
    {"ImageDisk", is_imd, read_imd},
    {"TeleDisk", is_teledisk, read_teledisk},
    {"CopyQM", is_copyqm, read_copyqm},
}};

}  // namespace

std::unique_ptr<fat::BlockDevice> open_image_device(const std::filesystem::path& path, std::string& error,
                                                    bool read_only) {
    // One open for reading serves the look at the first bytes, a track
    // image's whole read, and a raw image until its first write.
    std::unique_ptr<fat::FileDevice> file = fat::FileDevice::open(path, error, true);
    if (!file) return nullptr;
    std::array<std::uint8_t, SIGNATURE_BYTES> start{};
    const std::size_t n = file->size() < start.size() ? static_cast<std::size_t>(file->size()) : start.size();
    const std::span<const std::uint8_t> begins(start.data(),
                                               file->read(0, std::span(start).first(n)) ? n : 0);
    const TrackFormat* format = nullptr;
    for (const TrackFormat& f : TRACK_FORMATS) {
        if (f.is(begins)) format = &f;
    }
    if (format == nullptr) return std::make_unique<RawImage>(path, std::move(file), read_only);

    const std::string name = dos::host::platform::utf8_of(path);
    if (file->size() > LARGEST_FILE) {
        error = name + ": too large for a " + format->name + " image of a floppy";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
    if (!file->read(0, bytes)) {
        error = name + ": cannot be read";
        return nullptr;
    }
    TrackImage::Built built = format->read(bytes);
    if (!built.image) error = built.error;
    return std::move(built.image);
}

fat::Volume::Mounted open_volume(const std::filesystem::path& path, bool read_only) {
    std::string error;
    std::unique_ptr<fat::BlockDevice> device = open_image_device(path, error, read_only);
    if (!device) return {nullptr, error};
    const bool raw = dynamic_cast<RawImage*>(device.get()) != nullptr;
    const bool disk_like = !raw || fat::begins_like_a_disk(*device);
    fat::Volume::Mounted mounted = fat::Volume::mount(std::move(device));
    if (!mounted.volume && !disk_like) {
        mounted.error =
            "it begins with no FAT boot sector, partition table or DOS 1 FAT, and with no header of an "
            "ImageDisk (\"IMD \"), TeleDisk (\"TD\", \"td\") or CopyQM (\"CQ\") image";
    }
    return mounted;
}

}  // namespace dos::images
