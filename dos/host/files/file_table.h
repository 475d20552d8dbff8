// The program's open files: DOS handles onto open files of any disk kind,
// each known with the access it was opened for and the drive it lies on.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "dos/device_names.h"
#include "dos/host/files/open_file.h"
#include "dos/machine.h"

namespace dos::host {

class FileTable {
  public:
    // Handles 0 to 4 are the standard devices; files and devices opened by
    // name get 5 and up, at most the 20 handles a DOS program has.
    static constexpr std::uint16_t FIRST_FILE_HANDLE = 5;
    static constexpr std::uint16_t HANDLE_COUNT = 20;

    // The handle, or error 4 (the file is then closed).
    Result add(std::unique_ptr<OpenFile> file, std::uint8_t access_mode, int drive);
    // A handle on a device opened by its name; the handle, or error 4.
    Result add_device(Device device);
    // The device a handle is open on, if it is one.
    [[nodiscard]] std::optional<Device> device(std::uint16_t handle) const;
    [[nodiscard]] bool holds(std::uint16_t handle) const;
    // Whether a handle is open on a file of this drive (0 = A).
    [[nodiscard]] bool holds_drive(int drive) const;

    Result close(std::uint16_t handle);
    Result read(std::uint16_t handle, std::span<std::uint8_t> buffer);
    BlockRead read_block(std::uint16_t handle, std::span<std::uint8_t> buffer);
    BlockRead read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer, BlockSink& sink);
    // A short count on a full disk; a count of 0 sets the length to the
    // position.
    Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes);
    BlockWrite write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes);
    // BulkIo::copy_blocks between two open files: in the kernel between
    // two host files, through buffer otherwise and for whatever the kernel
    // left over.
    BlockCopy copy_blocks(std::uint16_t from, std::uint16_t to, std::span<std::uint8_t> buffer);
    SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset);

  private:
    struct Slot {
        std::unique_ptr<OpenFile> file;
        std::uint8_t access = OPEN_READ;
        int drive = -1;
        std::optional<Device> device;  // no file then

        [[nodiscard]] bool used() const { return file || device; }
    };
    Result take_free_slot(Slot slot);
    Slot* slot(std::uint16_t handle);

    std::array<Slot, HANDLE_COUNT> slots_{};
};

}  // namespace dos::host
