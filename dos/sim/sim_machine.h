// An in-memory PC: drives with media, files and directories, free-space
// triples, a key script, faults on demand, the log of every write to
// standard output, video adapter and mode, CPU class, DOS version. The
// tests drive the programs' units on it, and the tools run a program's
// code on it where no disk is wanted (mkdisks has the checker build disk
// 1's table on one), so it is a product part: it behaves as the services
// do, never only as a test expects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/machine.h"

namespace dos {

enum class Cpu { I8086, I80286, I80386 };
enum class Adapter { Mono, Ega, Vga };
enum class Op { Create, Open, Read, Write, Close, Seek };

// What terminate throws; whoever runs the program on it catches it.
struct ProgramEnd {
    std::uint8_t code;
    bool by_break;  // ended by Ctrl-C / running out of keys
};

class SimMachine final : public Machine {
  public:
    SimMachine();
    ~SimMachine();

    // --- set-up: drives and media -------------------------------------
    // A fixed disk with one medium, replacing any drive of that letter.
    // Paths below are DOS paths ("C:\\X\\Y"), with the rules the services
    // apply; a name longer than 8.3 is cut to 8.3, as DOS cuts it.
    void add_drive(char letter, FreeSpace space = {8, 16384, 512, 32768});
    // A floppy drive holding `disks` media; disk 0 is in the drive.
    void add_floppy(char letter, std::size_t disks);
    void insert_disk(char letter, std::size_t disk);
    // The floppy drive's disks change as a host drive's list of disks does:
    // an open or a search that finds nothing on the disk in the drive, while
    // no file of the drive is open, puts in the next disk that has it.
    void change_disks_by_itself(char letter);
    // Disk `disk` of a floppy drive, for setting up media not in the drive.
    // The path's drive letter names the drive; disk selects the medium.
    void add_dir(std::string_view path, std::size_t disk = SIZE_MAX);
    void add_file(std::string_view path, std::string_view bytes, std::uint8_t attributes = 0,
                  std::size_t disk = SIZE_MAX);
    void add_file(std::string_view path, std::span<const std::uint8_t> bytes, std::uint8_t attributes = 0,
                  std::size_t disk = SIZE_MAX);
    void set_attributes(std::string_view path, std::uint8_t attributes);
    // The write-protect tab of the disk in the drive, or of disk `disk`:
    // opens and reads go on, every change fails with error 83. Set-up
    // calls still write to it.
    void set_write_protected(char letter, bool on = true, std::size_t disk = SIZE_MAX);
    void set_free_space(char letter, FreeSpace space);
    // Writes to this drive store at most `bytes` more bytes in all; past
    // that a write is short (no carry), as on a full disk.
    void fill_disk_after(char letter, std::uint64_t bytes);
    // The current drive and that drive's current directory ("\\" or "\\SUB").
    void set_current(char letter, std::string_view dir = "\\");

    // --- inspection -------------------------------------------------------
    [[nodiscard]] bool exists(std::string_view path) const;
    [[nodiscard]] bool is_dir(std::string_view path) const;
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> file(std::string_view path) const;
    [[nodiscard]] std::string file_text(std::string_view path) const;  // "" when missing
    [[nodiscard]] char current_drive_letter() const;
    [[nodiscard]] std::string current_dir_of(char letter) const;  // "\\" or "\\SUB"
    // A path as the services resolve it, "C:\\DIR\\NAME" (names 8.3, "."
    // and ".." applied); "" for one they refuse.
    [[nodiscard]] std::string full_path(const char* path) const;
    [[nodiscard]] std::size_t open_handle_count() const;
    [[nodiscard]] bool handle_open(std::uint16_t handle) const;

    // --- keyboard ---------------------------------------------------------
    // Bytes returned by 08h in order. Running out of keys is a break.
    void push_keys(std::string_view bytes);
    // A step of the key script that changes the disk in a floppy drive
    // when it is reached; the next key follows at once.
    void push_disk_change(char letter, std::size_t disk);

    // --- faults -----------------------------------------------------------
    // The nth call (1-based, counted from now) of op fails with error.
    // Writes to the console (handle 1) are neither counted nor failed, so a
    // test can aim at the nth file write whatever was printed before it.
    void fail_nth(Op op, int nth, std::uint16_t error = ERROR_ACCESS_DENIED);
    [[nodiscard]] int calls(Op op) const;

    // --- console ------------------------------------------------------------
    // Every write to handle 1, in order, each with its own bytes.
    [[nodiscard]] const std::vector<std::string>& console_writes() const;
    [[nodiscard]] std::string console() const;  // all of them joined

    // --- video, CPU, DOS, program -------------------------------------------
    void set_adapter(Adapter adapter);
    void set_initial_video_mode(std::uint8_t mode);
    [[nodiscard]] std::uint8_t video_mode() const;
    [[nodiscard]] const std::vector<std::uint8_t>& video_mode_sets() const;
    [[nodiscard]] int dac_reads() const;
    void set_cpu(Cpu cpu);
    void set_dos_version(std::uint8_t major, std::uint8_t minor);
    // Builds the environment block: the strings, the empty string, the
    // count word 0001h and the path.
    void set_environment(std::vector<std::string> strings, std::string_view program_path);
    void set_environment_block(std::vector<std::uint8_t> block);  // raw, for odd cases
    void set_command_tail(std::string_view tail);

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

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace dos
