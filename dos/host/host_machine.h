// The DOS services on a modern host: drives mapped onto host folders and
// disk images, handles onto host files, the console and keyboard onto the
// terminal, every call into the operating system through dos/host/platform/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/host/bulk/bulk_io.h"
#include "dos/host/drives/drive_map.h"
#include "dos/host/platform/stream.h"
#include "dos/machine.h"

namespace dos {

// The host streams the machine uses for standard input, output and error
// (handle 2, and the notices said beside the screen).
struct HostStreams {
    host::platform::Stream input = host::platform::standard_input();
    host::platform::Stream output = host::platform::standard_output();
    host::platform::Stream error = host::platform::standard_error();
};

// The DOS services, and the host's bulk paths over the same handles.
class HostMachine final : public Machine, public host::BulkIo {
  public:
    // Everything from the process: the drive map from DOSDRIVES (unset
    // means "C=."), the working directory, the executable's own path and
    // the arguments. A bad map, a working directory the host cannot tell
    // or an executable that cannot be found prints one line on standard
    // error and exits with status 64 before the program starts.
    static std::unique_ptr<HostMachine> start(int argc, char** argv);

    // For tests and tools: the map, working directory, executable path and
    // arguments (without argv[0]) given directly.
    HostMachine(DriveMap drives, const std::filesystem::path& working_dir,
                const std::filesystem::path& program_path, std::vector<std::string> arguments = {},
                HostStreams streams = {});
    ~HostMachine();

    // Whether the executable lies in a mapped drive (its path in the
    // environment block is then its own DOS path).
    [[nodiscard]] bool program_in_drive() const;

    // --- Machine ---------------------------------------------------------------
    std::uint8_t read_char_no_echo() override;
    std::uint8_t select_disk(std::uint8_t drive) override;
    std::uint8_t current_disk() override;
    std::uint16_t dos_version() override;
    FreeSpace free_space(std::uint8_t drive) override;
    Result make_dir(const char* path) override;
    Result change_dir(const char* path) override;
    Result create(const char* path, std::uint8_t attributes) override;
    Result open(const char* path, std::uint8_t access_mode) override;
    Result close(std::uint16_t handle) override;
    Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override;
    SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) override;
    Result create_unique(std::span<char> path, std::uint8_t attributes) override;
    Result delete_file(const char* path) override;
    Result rename(const char* old_path, const char* new_path) override;
    Result current_dir(std::uint8_t drive, std::span<char, 64> path) override;
    Result find_first(const char* pattern, std::uint8_t attributes, FindData& dta) override;
    Result find_next(FindData& dta) override;
    [[noreturn]] void terminate(std::uint8_t return_code) override;
    std::span<const std::uint8_t> environment_block() override;
    std::span<const std::uint8_t> command_tail() override;
    std::uint8_t get_video_mode() override;
    void set_video_mode(std::uint8_t mode) override;
    void read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) override;
    std::uint16_t flags_round_trip(std::uint16_t value) override;

    // --- host::BulkIo: files in one host call, devices as the DOS calls --------
    host::BlockRead read_block(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    host::BlockWrite write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) override;
    host::BlockRead read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer,
                                host::BlockSink& sink) override;
    host::BlockCopy copy_blocks(std::uint16_t from, std::uint16_t to,
                                std::span<std::uint8_t> buffer) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace dos
