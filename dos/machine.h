// The DOS, BIOS and CPU services the two programs call, one operation per
// service. Each returns what the real service returns: the carry flag and
// the value in AX (or the DOS error code when the carry is set). Nothing
// here throws, allocates or needs more than freestanding headers, so a
// DosMachine calling INT 21h can implement it unchanged.
#pragma once

#include <cstdint>
#include <span>

#include "dos/error_codes.h"
#include "dos/file_attributes.h"

namespace dos {

// Access modes of 3Dh.
enum : std::uint8_t {
    OPEN_READ = 0,
    OPEN_WRITE = 1,
    OPEN_READ_WRITE = 2,
};

// Origins of 42h.
enum : std::uint8_t {
    SEEK_FROM_START = 0,
    SEEK_FROM_CURRENT = 1,
    SEEK_FROM_END = 2,
};

// The standard handles DOS opens for every program.
enum : std::uint16_t {
    HANDLE_STDIN = 0,
    HANDLE_STDOUT = 1,
    HANDLE_STDERR = 2,
};

// Carry flag and AX. With the carry set, value is the DOS error code.
struct Result {
    bool carry;
    std::uint16_t value;

    [[nodiscard]] constexpr bool ok() const { return !carry; }
};

// 42h answers with the new position in DX:AX.
struct SeekResult {
    bool carry;
    std::uint32_t position;  // the error code when carry is set
    [[nodiscard]] constexpr bool ok() const { return !carry; }
};

// 36h: AX = FFFFh for a drive DOS does not know, BX, CX, DX then unchanged
// (reported here as 0).
struct FreeSpace {
    std::uint16_t sectors_per_cluster;  // AX
    std::uint16_t free_clusters;        // BX
    std::uint16_t bytes_per_sector;     // CX
    std::uint16_t total_clusters;       // DX
};

inline constexpr std::uint16_t INVALID_DRIVE_MARK = 0xFFFF;

// The disk transfer area that 4Eh fills and 4Fh continues from. The first
// 21 bytes belong to DOS: a machine keeps its search state there.
struct FindData {
    std::uint8_t reserved[21];
    std::uint8_t attributes;
    std::uint16_t time;
    std::uint16_t date;
    std::uint32_t size;
    char name[13];  // 8.3, upper case, NUL-terminated
};

class Machine {
  public:
    // INT 21h, 08h: one byte from standard input without echo. Ctrl-C,
    // Ctrl-Break and the end of redirected input end the program as DOS's
    // default break handling does; the call then never returns.
    virtual std::uint8_t read_char_no_echo() = 0;

    // INT 21h, 0Eh: select the current drive (0 = A). Returns the number of
    // logical drives. Reports no failure.
    virtual std::uint8_t select_disk(std::uint8_t drive) = 0;

    // INT 21h, 19h: the current drive (0 = A).
    virtual std::uint8_t current_disk() = 0;

    // INT 21h, 30h: AX with the major version in the low byte and the minor
    // version in the high byte.
    virtual std::uint16_t dos_version() = 0;

    // INT 21h, 36h: drive 0 = default, 1 = A.
    virtual FreeSpace free_space(std::uint8_t drive) = 0;

    // INT 21h, 39h, 3Bh: make and change directory. The path is ASCIZ.
    virtual Result make_dir(const char* path) = 0;
    virtual Result change_dir(const char* path) = 0;

    // INT 21h, 3Ch: create or truncate; value is the handle.
    virtual Result create(const char* path, std::uint8_t attributes) = 0;
    // INT 21h, 3Dh: open; value is the handle.
    virtual Result open(const char* path, std::uint8_t access_mode) = 0;
    // INT 21h, 3Eh.
    virtual Result close(std::uint16_t handle) = 0;
    // INT 21h, 3Fh: value is the count read (0 at the end of the file).
    virtual Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;
    // INT 21h, 40h: value is the count written. A count of 0 sets the
    // file's length to the current position.
    virtual Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) = 0;
    // INT 21h, 42h.
    virtual SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) = 0;

    // INT 21h, 5Ah: create a file that no file of a directory holds. path
    // holds an ASCIZ directory ending in a backslash (or empty, or "X:"),
    // with at least 13 bytes of the span free behind its zero byte: the
    // machine appends the name it chose there. value is the handle.
    virtual Result create_unique(std::span<char> path, std::uint8_t attributes) = 0;

    // INT 21h, 41h and 56h: delete and rename a file.
    virtual Result delete_file(const char* path) = 0;
    virtual Result rename(const char* old_path, const char* new_path) = 0;

    // INT 21h, 47h: the current directory of a drive (0 = default, 1 = A),
    // without drive and leading backslash, into a 64-byte buffer.
    virtual Result current_dir(std::uint8_t drive, std::span<char, 64> path) = 0;

    // INT 21h, 4Eh and 4Fh, with the DTA passed explicitly.
    virtual Result find_first(const char* pattern, std::uint8_t attributes, FindData& dta) = 0;
    virtual Result find_next(FindData& dta) = 0;

    // INT 21h, 4Ch.
    [[noreturn]] virtual void terminate(std::uint8_t return_code) = 0;

    // The environment block as DOS 3.00 builds it: ASCIZ strings, an empty
    // string, a 16-bit count, then the program's full path (ASCIZ).
    virtual std::span<const std::uint8_t> environment_block() = 0;

    // The command tail of the program segment prefix (offset 81h, at most
    // 126 bytes, without the closing carriage return).
    virtual std::span<const std::uint8_t> command_tail() = 0;

    // INT 10h, 0Fh: the current video mode (AL).
    virtual std::uint8_t get_video_mode() = 0;
    // INT 10h, 00h.
    virtual void set_video_mode(std::uint8_t mode) = 0;
    // INT 10h, 1017h: read count DAC registers from first into buffer
    // (3 bytes each). A BIOS without a DAC leaves the buffer untouched.
    virtual void read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) = 0;

    // Load value into FLAGS (POPF) and read FLAGS back (PUSHF).
    virtual std::uint16_t flags_round_trip(std::uint16_t value) = 0;

  protected:
    Machine() = default;
    ~Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
};

}  // namespace dos
