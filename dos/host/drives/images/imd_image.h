// An ImageDisk (.IMD) floppy image as the sectors a FAT volume lives on:
// the header line and comment up to 1Ah, then per track its mode,
// cylinder, head, sector count and size code, the sector numbering map and
// the optional cylinder and head maps, then a record per sector (normal,
// compressed to one byte, with deleted-data or data-error marks, or
// unavailable). Sectors lie in cylinder, head, sector-number order. A read
// that touches a sector that is unavailable or marked bad fails, as a
// floppy's read would; nothing stands in for the data it lacks. An IMD is
// always a write-protected disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/host/fat/block_device.h"

namespace dos::fat {

class ImdImage final : public BlockDevice {
  public:
    struct Parsed {
        std::unique_ptr<ImdImage> image;
        std::string error;  // one line: why the bytes are no ImageDisk image
    };
    // Whether a file starting with these bytes is an ImageDisk image.
    [[nodiscard]] static bool signature(std::span<const std::uint8_t> start);
    static Parsed parse(std::span<const std::uint8_t> file);

    [[nodiscard]] std::uint64_t size() const override;
    [[nodiscard]] bool writable() const override { return false; }

    [[nodiscard]] std::uint32_t cylinders() const { return cylinders_; }
    [[nodiscard]] std::uint32_t heads() const { return heads_; }
    [[nodiscard]] std::uint32_t sectors_per_track() const { return sectors_per_track_; }
    [[nodiscard]] std::uint32_t sector_size() const { return sector_size_; }

    enum class State : std::uint8_t {
        UNAVAILABLE,  // no data: not in the file, or recorded as unavailable
        DATA,         // its bytes in the file, deleted-data mark or not
        FILLED,       // compressed: every byte the same
        BAD,          // recorded with a data error
    };
    struct Sector {
        State state = State::UNAVAILABLE;
        std::uint8_t fill = 0;
        std::uint32_t data = 0;  // where its bytes start in data_
    };

  private:
    ImdImage() = default;
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    bool do_write(std::uint64_t, std::span<const std::uint8_t>) override { return false; }

    std::uint32_t cylinders_ = 0;
    std::uint32_t heads_ = 0;
    std::uint32_t sectors_per_track_ = 0;
    std::uint32_t sector_size_ = 0;
    std::vector<Sector> sectors_;  // by (cylinder * heads + head) * sectors_per_track + number - first
    std::vector<std::uint8_t> data_;
};

// The device behind an image file: an ImageDisk image read whole, always
// write-protected, or else the file itself (FileDevice::open).
std::unique_ptr<BlockDevice> open_image_device(const std::filesystem::path& path, std::string& error,
                                               bool read_only);

}  // namespace dos::fat
