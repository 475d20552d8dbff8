#include "dos/host/drives/images/imd_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace dos::fat {

namespace {

constexpr std::array<std::uint8_t, 4> SIGNATURE = {'I', 'M', 'D', ' '};
constexpr std::uint8_t HEADER_END = 0x1A;
// Far more than any floppy's image: a larger file is not one.
constexpr std::uint64_t LARGEST_FILE = 64u << 20;
constexpr std::uint8_t LAST_MODE = 5;  // 500, 300, 250 kbps, FM then MFM
constexpr std::uint8_t HAS_CYLINDER_MAP = 0x80;
constexpr std::uint8_t HAS_HEAD_MAP = 0x40;
constexpr std::uint8_t HEAD_BITS = 0x3F;
constexpr std::uint8_t LARGEST_SIZE_CODE = 6;  // 128 << 6 = 8192 bytes

// Sector record types.
enum : std::uint8_t {
    UNAVAILABLE = 0,
    NORMAL = 1,
    COMPRESSED = 2,
    DELETED = 3,
    DELETED_COMPRESSED = 4,
    ERROR = 5,
    ERROR_COMPRESSED = 6,
    DELETED_ERROR = 7,
    DELETED_ERROR_COMPRESSED = 8,
};

class Reader {
  public:
    Reader(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}
    [[nodiscard]] bool done() const { return at_ == bytes_.size(); }
    // The next n bytes, or nothing when the file ends first.
    std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
        if (bytes_.size() - at_ < n) return std::nullopt;
        const std::span<const std::uint8_t> out = bytes_.subspan(at_, n);
        at_ += n;
        return out;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

struct Track {
    std::uint8_t cylinder = 0;
    std::uint8_t head = 0;
    std::vector<std::uint8_t> numbers;
    std::vector<ImdImage::Sector> sectors;
};

ImdImage::Parsed damaged(const std::string& why) { return {nullptr, "damaged ImageDisk image: " + why}; }

}  // namespace

bool ImdImage::signature(std::span<const std::uint8_t> start) {
    return start.size() >= SIGNATURE.size() && std::equal(SIGNATURE.begin(), SIGNATURE.end(), start.begin());
}

std::uint64_t ImdImage::size() const { return std::uint64_t{sectors_.size()} * sector_size_; }

ImdImage::Parsed ImdImage::parse(std::span<const std::uint8_t> file) {
    if (!signature(file)) return {nullptr, "not an ImageDisk image"};
    if (file.size() > LARGEST_FILE) return {nullptr, "too large for an ImageDisk image of a floppy"};
    const auto header_end = std::find(file.begin(), file.end(), HEADER_END);
    if (header_end == file.end()) return damaged("its header has no end (1Ah)");

    std::unique_ptr<ImdImage> image(new ImdImage());
    std::vector<Track> tracks;
    Reader in(file, static_cast<std::size_t>(header_end - file.begin()) + 1);
    while (!in.done()) {
        const std::string track = "track " + std::to_string(tracks.size() + 1);
        const auto head = in.take(5);
        if (!head) return damaged(track + " is cut short");
        const std::uint8_t mode = (*head)[0], flags = (*head)[2], count = (*head)[3], size_code = (*head)[4];
        Track t;
        t.cylinder = (*head)[1];
        t.head = flags & HEAD_BITS;
        if (mode > LAST_MODE) return damaged(track + " has an unknown mode, " + std::to_string(mode));
        if (t.head > 1) return damaged(track + " has head " + std::to_string(t.head) + " of a floppy's 0 and 1");
        if (size_code > LARGEST_SIZE_CODE)
            return damaged(track + " has an unknown sector size code, " + std::to_string(size_code));
        const std::uint32_t size = 128u << size_code;
        for (const Track& earlier : tracks) {
            if (earlier.cylinder == t.cylinder && earlier.head == t.head)
                return damaged(track + " repeats cylinder " + std::to_string(t.cylinder) + " head " +
                               std::to_string(t.head));
        }
        if (count > 0 && image->sector_size_ != 0 && image->sector_size_ != size)
            return damaged(track + " has sectors of " + std::to_string(size) + " bytes, others of " +
                           std::to_string(image->sector_size_));
        if (count > 0) image->sector_size_ = size;

        const auto numbers = in.take(count);
        // The cylinder and head each sector's ID field names are kept by
        // the file but not needed: sectors lie where the track lies.
        const bool maps_read = numbers && ((flags & HAS_CYLINDER_MAP) == 0 || in.take(count)) &&
                               ((flags & HAS_HEAD_MAP) == 0 || in.take(count));
        if (!maps_read) return damaged(track + " is cut short in its sector maps");
        t.numbers.assign(numbers->begin(), numbers->end());
        for (std::size_t i = 0; i < count; ++i) {
            if (std::find(t.numbers.begin(), t.numbers.begin() + static_cast<std::ptrdiff_t>(i), t.numbers[i]) !=
                t.numbers.begin() + static_cast<std::ptrdiff_t>(i))
                return damaged(track + " numbers two sectors " + std::to_string(t.numbers[i]));
            const auto type = in.take(1);
            if (!type) return damaged(track + " is cut short in its sectors");
            Sector s;
            const std::uint8_t kind = (*type)[0];
            if (kind > DELETED_ERROR_COMPRESSED)
                return damaged(track + " has a sector record of unknown type " + std::to_string(kind));
            if (kind != UNAVAILABLE) {
                const bool compressed = kind % 2 == 0;
                const auto bytes = in.take(compressed ? 1 : size);
                if (!bytes) return damaged(track + " is cut short in its sectors");
                if (kind >= ERROR) {
                    s.state = State::BAD;
                } else if (compressed) {
                    s.state = State::FILLED;
                    s.fill = (*bytes)[0];
                } else {
                    s.state = State::DATA;
                    s.data = static_cast<std::uint32_t>(image->data_.size());
                    image->data_.insert(image->data_.end(), bytes->begin(), bytes->end());
                }
            }
            t.sectors.push_back(s);
        }
        tracks.push_back(std::move(t));
    }

    // The geometry the tracks span; sectors missing from it are unavailable.
    std::uint32_t first = 255, last = 0, cylinders = 0, heads = 1;
    for (const Track& t : tracks) {
        for (const std::uint8_t n : t.numbers) {
            first = std::min<std::uint32_t>(first, n);
            last = std::max<std::uint32_t>(last, n);
        }
        if (!t.numbers.empty()) cylinders = std::max<std::uint32_t>(cylinders, t.cylinder + 1u);
        if (!t.numbers.empty() && t.head == 1) heads = 2;
    }
    if (cylinders == 0) return damaged("it holds no sectors");
    image->cylinders_ = cylinders;
    image->heads_ = heads;
    image->sectors_per_track_ = last - first + 1;
    image->sectors_.resize(std::size_t{cylinders} * heads * image->sectors_per_track_);
    for (const Track& t : tracks) {
        for (std::size_t i = 0; i < t.numbers.size(); ++i) {
            const std::size_t index =
                (std::size_t{t.cylinder} * heads + t.head) * image->sectors_per_track_ + (t.numbers[i] - first);
            image->sectors_[index] = t.sectors[i];
        }
    }
    return {std::move(image), {}};
}

bool ImdImage::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = offset + done;
        const Sector& s = sectors_[static_cast<std::size_t>(at / sector_size_)];
        const std::size_t in_sector = static_cast<std::size_t>(at % sector_size_);
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, sector_size_ - in_sector);
        if (s.state == State::DATA) {
            std::memcpy(bytes.data() + done, data_.data() + s.data + in_sector, n);
        } else if (s.state == State::FILLED) {
            std::memset(bytes.data() + done, s.fill, n);
        } else {
            return false;  // unavailable or bad: a read error, never made-up data
        }
        done += n;
    }
    return true;
}

std::unique_ptr<BlockDevice> open_image_device(const std::filesystem::path& path, std::string& error,
                                               bool read_only) {
    std::array<std::uint8_t, SIGNATURE.size()> start{};
    {
        std::ifstream probe(path, std::ios::binary);
        probe.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
        if (!probe || !ImdImage::signature(start)) return FileDevice::open(path, error, read_only);
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > LARGEST_FILE) {
        error = path.string() + ": " + (ec ? ec.message() : "too large for an ImageDisk image of a floppy");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        error = path.string() + ": cannot be read";
        return nullptr;
    }
    ImdImage::Parsed parsed = ImdImage::parse(bytes);
    if (!parsed.image) error = parsed.error;
    return std::move(parsed.image);
}

}  // namespace dos::fat
