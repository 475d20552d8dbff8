// The one driver of an unpacking run, shared by the installer, korpack and
// the tests: it finds the packed stream in a KORVAL.DAT and feeds it to the
// decoder chunk by chunk, with a read before every chunk, as the installer
// reads KORVAL.DAT.
#pragma once

#include <cstdint>

#include "unpack/buffer_span.h"
#include "unpack/output_window.h"
#include "unpack/unpacker.h"

namespace unpack {

// Where the raw bytes come from.
class PackedInput {
  public:
    // Up to into.size() bytes; 0 at the end of the file. A failed read is
    // the input's business: it ends the program, or it returns 0 and says
    // so to its own caller afterwards.
    virtual std::uint16_t read(Buffer into) = 0;
    // A set position from the start of the file; its outcome is not asked
    // for, since a position past the end simply reads nothing.
    virtual void seek(std::uint32_t position) = 0;
    // Before each read of the stream (the installer prints a mark).
    virtual void before_chunk() {}

  protected:
    PackedInput() = default;
    ~PackedInput() = default;
    PackedInput(const PackedInput&) = default;
    PackedInput& operator=(const PackedInput&) = default;
};

inline constexpr std::uint16_t HEADER_FIELD_SIZE = 4;

struct StreamPosition {
    std::uint16_t locator = 0;  // the word at the start of the file
    std::uint32_t offset = 0;   // where the packed stream begins
};

// Reads the locator at the start, then the stream offset at locator * 16
// + 8 (formed in 16 bits), both through `field` (HEADER_FIELD_SIZE bytes),
// and sets the position to the stream offset.
// False when the file is too short for either field.
[[nodiscard]] bool locate_packed_stream(PackedInput& input, Buffer field, StreamPosition& where);

enum class StreamEnd : std::uint8_t {
    END_CODE,   // the stream's end code was decoded: it is whole
    CUT_SHORT,  // the file ended first, wherever that fell
    LOOPING,    // a block's pair table loops
};

// Reads chunks of read_buffer.size() bytes and decodes them into `out`,
// starting `unpacker` afresh, until the stream ends.
StreamEnd unpack_stream(PackedInput& input, Buffer read_buffer, Unpacker& unpacker, OutputWindow& out);

}  // namespace unpack
