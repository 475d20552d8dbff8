// The program's open files: DOS handles onto host descriptors, with the
// answers DOS gives for reads, writes and seeks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "dos/device_names.h"
#include "dos/host/file_identity.h"
#include "dos/machine.h"

namespace dos::host {

class FileTable {
  public:
    // Handles 0 to 4 are the standard devices; files and devices opened by
    // name get 5 and up, at most the 20 handles a DOS program has.
    static constexpr std::uint16_t FIRST_FILE_HANDLE = 5;
    static constexpr std::uint16_t HANDLE_COUNT = 20;

    FileTable() = default;
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Takes ownership of fd; the handle, or error 4 (the descriptor is
    // then closed). A file on a write-protected disk is open for reading
    // on the host whatever the mode; its writes then fail.
    Result add(int fd, std::uint8_t access_mode, bool write_protected = false);
    // A handle on a device opened by its name; the handle, or error 4.
    Result add_device(Device device);
    // The device a handle is open on, if it is one.
    [[nodiscard]] std::optional<Device> device(std::uint16_t handle) const;
    [[nodiscard]] bool holds(std::uint16_t handle) const;
    // Whether a handle is open on this host file, under any name.
    [[nodiscard]] bool holds_file(const FileIdentity& file) const;

    Result close(std::uint16_t handle);
    Result read(std::uint16_t handle, std::span<std::uint8_t> buffer);
    // A short count on a full disk; a count of 0 sets the length to the
    // position.
    Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes);
    SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset);

  private:
    struct Slot {
        int fd = -1;
        std::uint8_t access = OPEN_READ;
        std::optional<FileIdentity> file;
        std::optional<Device> device;  // fd is -1 then
        bool write_protected = false;

        [[nodiscard]] bool used() const { return fd >= 0 || device; }
    };
    Result take_free_slot(const Slot& slot);
    Slot* slot(std::uint16_t handle);

    std::array<Slot, HANDLE_COUNT> slots_{};
};

}  // namespace dos::host
