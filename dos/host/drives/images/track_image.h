// A floppy kept as the sectors its tracks recorded (ImageDisk, TeleDisk,
// CopyQM), read as a PC reads the disk: sector n of the volume is the one
// that the geometry in its boot sector puts at cylinder, head and sector
// number, found on that track with that ID. A sector no place of the
// volume names (a stray number, a track past the volume, an ID of another
// track) is never read; one that would stand where a volume sector stands
// but cannot be it (another size, a second and different sector of the
// same number) makes the image unreadable. A place the file leaves out, or
// holds without good data, fails the read that touches it, as the floppy's
// read would: nothing stands in for data that is not there. Always a
// write-protected disk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/fat/block_device.h"

namespace dos::images {

enum class SectorState : std::uint8_t {
    DATA,         // its bytes lie in the recording's pool
    FILLED,       // every byte the same
    UNAVAILABLE,  // recorded without data
    BAD,          // recorded as unreadable (a data error, or a mark DOS reads as one)
};

// One sector as a format recorded it: its ID field and what it holds.
struct RecordedSector {
    std::uint8_t cylinder = 0;
    std::uint8_t head = 0;
    std::uint8_t number = 0;
    std::uint32_t size = 0;  // bytes
    SectorState state = SectorState::UNAVAILABLE;
    std::uint8_t fill = 0;
    std::uint32_t data = 0;  // where its bytes start in the pool
};

// The sectors found with the drive's head on one cylinder and side.
struct RecordedTrack {
    std::uint8_t cylinder = 0;
    std::uint8_t head = 0;
    std::vector<RecordedSector> sectors;
};

struct Recording {
    std::vector<RecordedTrack> tracks;
    std::vector<std::uint8_t> pool;
};

class TrackImage final : public fat::BlockDevice {
  public:
    struct Built {
        std::unique_ptr<TrackImage> image;
        std::string error;  // one line: why the recording is no readable disk
    };
    // format names the file's kind in errors ("ImageDisk").
    static Built build(Recording recording, std::string_view format);

    [[nodiscard]] std::uint64_t size() const override { return std::uint64_t{slots_.size()} * sector_size_; }
    [[nodiscard]] bool writable() const override { return false; }

    [[nodiscard]] std::uint32_t cylinders() const { return cylinders_; }
    [[nodiscard]] std::uint32_t heads() const { return heads_; }
    [[nodiscard]] std::uint32_t sectors_per_track() const { return sectors_per_track_; }

  private:
    struct Slot {
        SectorState state = SectorState::UNAVAILABLE;
        std::uint8_t fill = 0;
        std::uint32_t data = 0;
    };

    TrackImage() = default;
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
    bool do_write(std::uint64_t, std::span<const std::uint8_t>) override { return false; }

    std::uint32_t cylinders_ = 0;
    std::uint32_t heads_ = 0;
    std::uint32_t sectors_per_track_ = 0;
    std::uint32_t sector_size_ = 0;
    std::vector<Slot> slots_;  // by volume sector
    std::vector<std::uint8_t> pool_;
};

}  // namespace dos::images
