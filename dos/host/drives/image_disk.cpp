#include "dos/host/drives/image_disk.h"

#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/block_device.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

// A disk fault ends as if the user had answered Fail to DOS's "Abort,
// Retry, Fail?": the call fails with error 83 (59h would then tell 19,
// write-protect, or 29 and 30, write and read faults).
std::uint16_t dos_error(std::uint16_t e) {
    switch (e) {
        case ERROR_WRITE_PROTECT:
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
            return ERROR_FAIL_ON_INT24;
        default:
            return e;
    }
}

// A file of the image behind a handle.
class ImageFile final : public OpenFile {
  public:
    ImageFile(ImageDisk& disk, fat::Volume& volume, std::shared_ptr<fat::File> file)
        : disk_(disk), volume_(volume), file_(std::move(file)) {}

    Result read(std::span<std::uint8_t> buffer) override {
        const fat::Answer<std::uint32_t> n = volume_.read(*file_, position_, buffer);
        if (!n.ok()) return {true, disk_.fault(n.error)};
        position_ += n.value;
        return {false, static_cast<std::uint16_t>(n.value)};
    }

    Result write(std::span<const std::uint8_t> bytes) override {
        const BlockWrite w = write_block(bytes.first(bytes.size() < 0xFFFF ? bytes.size() : 0xFFFF));
        return {w.carry, static_cast<std::uint16_t>(w.count)};
    }

    BlockWrite write_block(std::span<const std::uint8_t> bytes) override {
        if (disk_.write_protected()) return {true, disk_.fault(ERROR_WRITE_PROTECT)};
        if (bytes.empty()) {
            const std::uint16_t e = volume_.set_size(*file_, position_);
            return e != 0 ? BlockWrite{true, disk_.fault(e)} : BlockWrite{false, 0};
        }
        const fat::Answer<std::uint32_t> n = volume_.write(*file_, position_, bytes);
        if (!n.ok()) return {true, disk_.fault(n.error)};
        position_ += n.value;
        return {false, n.value};
    }

    SeekResult seek(std::uint8_t origin, std::int32_t offset) override {
        std::int64_t base = 0;
        if (origin == SEEK_FROM_CURRENT) {
            base = position_;
        } else if (origin == SEEK_FROM_END) {
            base = file_->size;
        } else if (origin != SEEK_FROM_START) {
            return {true, ERROR_INVALID_FUNCTION};
        }
        // DOS keeps a 32-bit position: a seek before the start wraps around.
        position_ = static_cast<std::uint32_t>(base + offset);
        return {false, position_};
    }

    Result close() override { return {false, 0}; }

  private:
    ImageDisk& disk_;
    fat::Volume& volume_;
    std::shared_ptr<fat::File> file_;
    std::uint32_t position_ = 0;
};

// The entries of an image directory as they stood when the search began.
class ImageListing final : public Listing {
  public:
    explicit ImageListing(std::vector<Listed> entries) : entries_(std::move(entries)) {}
    std::optional<Listed> next() override {
        if (next_ >= entries_.size()) return std::nullopt;
        return entries_[next_++];
    }

  private:
    std::vector<Listed> entries_;
    std::size_t next_ = 0;
};

// A search shows a label as a name with a dot after its eighth character.
std::string listed_name(const fat::DirEntry& e) {
    if (!e.is_label()) return e.name();
    fat::DirEntry as_file = e;
    as_file.attributes = 0;
    return as_file.name();
}

}  // namespace

std::string image_problem(const fs::path& image) { return ImageDisk::open_image(image).error; }

ImageVolume::Opening ImageVolume::open(const fs::path& image, bool read_only) {
    fat::Volume::Mounted mounted = images::open_volume(image, read_only);
    if (!mounted.volume) return {nullptr, mounted.error};
    auto opened = std::make_shared<ImageVolume>();
    opened->volume = std::move(mounted.volume);
    return {std::move(opened), {}};
}

ImageDisk::Opening ImageDisk::open_image(const fs::path& image, bool write_protected) {
    ImageVolume::Opening opened = ImageVolume::open(image, write_protected);
    if (!opened.image) return {nullptr, opened.error};
    return {std::make_unique<ImageDisk>(image, std::move(opened.image), write_protected), {}};
}

std::uint16_t ImageDisk::fault(std::uint16_t fat_error) {
    if (fat_error == ERROR_WRITE_PROTECT && !tab_ && volume_->written_elsewhere() && !image_->told) {
        image_->told = true;
        if (tell_) tell_();
    }
    return dos_error(fat_error);
}

fat::Answer<fat::Dir> ImageDisk::directory(const Dirs& dirs) {
    fat::Answer<fat::Dir> dir = volume_->directory(dirs);
    if (!dir.ok()) dir.error = dir.error == ERROR_PATH_NOT_FOUND ? dir.error : fault(dir.error);
    return dir;
}

ImageDisk::Found ImageDisk::locate(const DosPath& path) {
    const fat::Answer<fat::Dir> dir = directory(path.dirs);
    if (!dir.ok()) return {dir.error, {}, std::nullopt};
    fat::Answer<std::optional<fat::Entry>> e = volume_->find(dir.value, path.name);
    if (!e.ok()) return {fault(e.error), dir.value, std::nullopt};
    return {0, dir.value, std::move(e.value)};
}

FreeSpace ImageDisk::free_space() {
    const fat::Geometry& g = volume_->geometry();
    return FreeSpace{static_cast<std::uint16_t>(g.sectors_per_cluster),
                     static_cast<std::uint16_t>(volume_->free_clusters()),
                     static_cast<std::uint16_t>(g.bytes_per_sector),
                     static_cast<std::uint16_t>(g.cluster_count)};
}

bool ImageDisk::has_directory(const Dirs& dirs) { return directory(dirs).ok(); }

Lookup ImageDisk::find(const DosPath& path) {
    const Found f = locate(path);
    if (f.error != 0) return {f.error};
    if (!f.entry) return {};
    return {0, true, f.entry->entry.attributes};
}

std::uint16_t ImageDisk::make_dir(const DosPath& path) {
    const Found f = locate(path);
    if (f.error != 0) return f.error;
    if (f.entry) return ERROR_ACCESS_DENIED;
    if (tab_) return fault(ERROR_WRITE_PROTECT);
    return fault(volume_->make_dir(f.dir, path.name).error);
}

Opened ImageDisk::create(const DosPath& path, std::uint8_t attributes, bool exclusive) {
    const Found f = locate(path);
    if (f.error != 0) return {f.error, nullptr};
    if (f.entry) {
        if (exclusive) return {ERROR_FILE_EXISTS, nullptr};
        // A file open through another handle is not cut under its reader.
        if ((f.entry->entry.attributes & (ATTR_DIRECTORY | ATTR_READ_ONLY)) != 0 ||
            volume_->is_open(*f.entry)) {
            return {ERROR_ACCESS_DENIED, nullptr};
        }
    }
    if (tab_) return {fault(ERROR_WRITE_PROTECT), nullptr};
    const fat::Answer<fat::Entry> e = volume_->create(f.dir, path.name, attributes);
    if (!e.ok()) return {fault(e.error), nullptr};
    return {0, std::make_unique<ImageFile>(*this, *volume_, volume_->open(e.value))};
}

Opened ImageDisk::open(const DosPath& path, std::uint8_t access) {
    const Found f = locate(path);
    if (f.error != 0) return {f.error, nullptr};
    if (!f.entry) return {ERROR_FILE_NOT_FOUND, nullptr};
    const std::uint8_t attributes = f.entry->entry.attributes;
    if ((attributes & ATTR_DIRECTORY) != 0) return {ERROR_ACCESS_DENIED, nullptr};
    if (access != OPEN_READ && (attributes & ATTR_READ_ONLY) != 0) return {ERROR_ACCESS_DENIED, nullptr};
    return {0, std::make_unique<ImageFile>(*this, *volume_, volume_->open(*f.entry))};
}

std::uint16_t ImageDisk::remove(const DosPath& path) {
    const Found f = locate(path);
    if (f.error != 0) return f.error;
    if (!f.entry) return ERROR_FILE_NOT_FOUND;
    if ((f.entry->entry.attributes & (ATTR_DIRECTORY | ATTR_READ_ONLY)) != 0) return ERROR_ACCESS_DENIED;
    if (tab_) return fault(ERROR_WRITE_PROTECT);
    return fault(volume_->remove(*f.entry));
}

std::uint16_t ImageDisk::rename(const DosPath& from, const DosPath& to) {
    const Found a = locate(from);
    if (a.error != 0) return a.error;
    if (!a.entry) return ERROR_FILE_NOT_FOUND;
    const Found b = locate(to);
    if (b.error != 0) return b.error;
    if (tab_) return fault(ERROR_WRITE_PROTECT);
    if (b.entry) {
        if (b.entry->slot == a.entry->slot) return 0;
        // As on a folder: a file in the way is replaced, and the file put
        // in its place takes its attributes.
        const std::uint8_t kept = b.entry->entry.attributes;
        if (((a.entry->entry.attributes | kept) & ATTR_DIRECTORY) != 0 || (kept & ATTR_READ_ONLY) != 0 ||
            volume_->is_open(*b.entry)) {
            return ERROR_ACCESS_DENIED;
        }
        if (const std::uint16_t e = volume_->remove(*b.entry)) return fault(e);
        const std::uint16_t e = volume_->rename(*a.entry, b.dir, to.name);
        if (e != 0) return fault(e);
        const Found moved = locate(to);
        if (moved.entry) return fault(volume_->set_attributes(*moved.entry, kept));
        return 0;
    }
    return fault(volume_->rename(*a.entry, b.dir, to.name));
}

ListingResult ImageDisk::list(const Dirs& dirs) {
    const fat::Answer<fat::Dir> dir = directory(dirs);
    if (!dir.ok()) return {dir.error, nullptr};
    const fat::Answer<std::vector<fat::Entry>> entries = volume_->list(dir.value);
    if (!entries.ok()) return {fault(entries.error), nullptr};
    std::vector<Listed> listed;
    for (const fat::Entry& e : entries.value) {
        const fat::DirEntry& d = e.entry;
        listed.push_back({listed_name(d), d.attributes, d.time, d.date, d.size});
    }
    return {0, std::make_unique<ImageListing>(std::move(listed))};
}

}  // namespace dos::host
