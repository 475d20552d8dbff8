#include "dos/host/drives/images/image_file.h"

#include <array>
#include <fstream>
#include <vector>

#include "dos/host/drives/images/copyqm_image.h"
#include "dos/host/drives/images/imd_image.h"
#include "dos/host/drives/images/raw_image.h"
#include "dos/host/drives/images/teledisk_image.h"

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
    std::array<std::uint8_t, SIGNATURE_BYTES> start{};
    std::ifstream probe(path, std::ios::binary);
    probe.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    const std::span<const std::uint8_t> begins(start.data(), static_cast<std::size_t>(probe.gcount()));
    probe.close();
    const TrackFormat* format = nullptr;
    for (const TrackFormat& f : TRACK_FORMATS) {
        if (f.is(begins)) format = &f;
    }
    if (format == nullptr) return RawImage::open(path, error, read_only);

    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > LARGEST_FILE) {
        error = path.string() + ": " +
                (ec ? ec.message() : std::string("too large for a ") + format->name + " image of a floppy");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        error = path.string() + ": cannot be read";
        return nullptr;
    }
    TrackImage::Built built = format->read(bytes);
    if (!built.image) error = built.error;
    return std::move(built.image);
}

}  // namespace dos::images
