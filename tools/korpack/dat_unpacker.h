// Unpacks a KORVAL.DAT on the host with the installer's own driver and
// decoder, in the installer's chunks, without its dialogue, into whole
// windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>

namespace korpack {

enum class UnpackOutcome {
    DONE,          // ended by the end code
    SHORT_HEADER,  // the file is too short for the locator word or the stream offset
    CUT_SHORT,     // the file ends before the end code
    LOOPING,       // the table of a block loops, or expands to idle commands
    NEEDS_SEEK,    // the stream lies behind what a pipe has already given
    READ_FAILED,   // reading the file failed (read_error says why)
};

struct UnpackReport {
    UnpackOutcome outcome = UnpackOutcome::DONE;
    std::uint16_t locator = 0;
    std::uint32_t stream_offset = 0;
    std::uint64_t stream_bytes = 0;
    std::uint64_t output_bytes = 0;
    std::uint32_t blocks = 0;
    std::uint32_t definitions = 0;
    bool end_code = false;
    int read_error = 0;  // the errno of a READ_FAILED; 0 when none was known
};

using WriteOutput = std::function<void(std::span<const std::uint8_t>)>;
// How far into KORVAL.DAT the reads have come, after each read.
using ReadProgress = std::function<void(std::uint64_t)>;

// The output goes to `write` a whole window (of UNPACK_WINDOW_SIZE bytes)
// at a time and once at the end, whatever the chunks yield.
inline constexpr std::size_t UNPACK_WINDOW_SIZE = std::size_t{1} << 18;

UnpackReport unpack_dat(std::istream& dat, const WriteOutput& write, const ReadProgress& progress = {});

// The same into windows of the caller's, for one that writes a window while
// the next is filled: handed a window's bytes (whole windows, then the
// rest), it returns the window to go on in, of the same size as `window`,
// the first. Its size is a non-zero multiple of unpack::WRITE_SIZE.
using HandOver = std::function<std::span<std::uint8_t>(std::span<const std::uint8_t>)>;
UnpackReport unpack_dat(std::istream& dat, std::span<std::uint8_t> window, const HandOver& hand_over,
                        const ReadProgress& progress = {});

const char* describe(UnpackOutcome outcome);

}  // namespace korpack
