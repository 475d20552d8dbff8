// dos::Machine on a real DOS: INT 21h and INT 10h through one routine that
// loads and stores the registers. Addresses handed to DOS are counted from
// the near segment's base and turned into a segment and an offset, so the
// far buffers' views (beyond 64 KiB) reach DOS as they are.
#pragma once

#include <cstdint>

#include "dos/machine.h"

namespace dos {

class DosMachine final : public Machine {
  public:
    // Reads what DOS handed the program. Too large for the stack: a
    // program keeps it in static storage of its own.
    DosMachine();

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

  private:
    static constexpr std::size_t DTA_SIZE = 43;
    // An empty string list, the count word and a path of up to 127
    // characters with its zero byte.
    static constexpr std::size_t ENVIRONMENT_ROOM = 1 + 2 + 128;

    void set_dta();
    [[noreturn]] void end_by_break();

    // The environment block is in a segment of its own; the program path
    // at its end is read from this near copy of the block's tail.
    std::uint8_t environment_[ENVIRONMENT_ROOM];
    std::uint16_t environment_length_ = 0;
    // The DTA as DOS lays it out, packed: the file size is at offset 26.
    std::uint8_t dta_[DTA_SIZE];
};

}  // namespace dos
