#include "dos/host/drives/images/raw_image.h"

#include <limits>

namespace dos::images {

namespace fs = std::filesystem;

RawImage::RawImage(fs::path path, std::unique_ptr<fat::FileDevice> reader, bool read_only)
    : path_(std::move(path)), reader_(std::move(reader)) {
    std::error_code ec;
    const fs::perms perms = fs::status(path_, ec).permissions();
    writable_ = !read_only && !ec && (perms & fs::perms::owner_write) != fs::perms::none;
}

bool RawImage::prepare_write() {
    if (writer_ || !writable_) return writable_;
    std::string error;
    std::unique_ptr<fat::FileDevice> opened = fat::FileDevice::open(path_, error, false);
    if (!opened || !opened->writable()) {
        writable_ = false;
        written_elsewhere_ = opened && opened->written_elsewhere();
        return false;
    }
    writer_ = std::move(opened);
    return true;
}

std::optional<fat::FileStamp> RawImage::stamp() const {
    std::error_code size_error, time_error;
    const std::uintmax_t size = fs::file_size(path_, size_error);
    const fs::file_time_type modified = fs::last_write_time(path_, time_error);
    // A file gone from its path is no longer the disk we hold.
    if (size_error || time_error) return fat::FileStamp{std::numeric_limits<std::uint64_t>::max(), 0};
    return fat::FileStamp{size, static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

bool RawImage::do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    return (writer_ ? *writer_ : *reader_).read(offset, bytes);
}

bool RawImage::do_write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return prepare_write() && writer_->write(offset, bytes);
}

}  // namespace dos::images
