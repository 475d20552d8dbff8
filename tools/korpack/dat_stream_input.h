// KORVAL.DAT on the host, read as the installer reads it, for the tools
// that unpack or measure its packed stream. Input that cannot seek (a
// pipe) is read forward to each place the installer seeks to; only a
// place behind the reads is out of its reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <utility>

#include "tools/korpack/dat_unpacker.h"
#include "unpack/packed_stream.h"

namespace korpack {

// The installer's read size, so the stream is taken in the same chunks.
inline constexpr std::size_t DAT_CHUNK_SIZE = 32768;

// A position past the end reads nothing, and a failed read ends the stream
// and is remembered with its errno.
class DatStreamInput final : public unpack::PackedInput {
  public:
    explicit DatStreamInput(std::istream& dat, ReadProgress progress = {})
        : dat_(dat), progress_(std::move(progress)) {}

    std::uint16_t read(unpack::Buffer into) override;
    void seek(std::uint32_t position) override;
    [[nodiscard]] bool failed() const { return read_error_ != 0; }
    // Why the read failed: its errno, or EIO when the stream set none.
    [[nodiscard]] int read_error() const { return read_error_; }
    // A seek went back behind what a pipe had already given.
    [[nodiscard]] bool went_back() const { return went_back_; }
    // Where the next read begins, in the file.
    [[nodiscard]] std::uint64_t position() const { return position_; }
    // The file's size, found by going to its end; nothing when reading
    // there fails (read_error() says why).
    std::optional<std::uint64_t> size_to_end();

  private:
    void skip(std::uint64_t count);

    std::istream& dat_;
    int read_error_ = 0;
    bool went_back_ = false;
    ReadProgress progress_;
    std::uint64_t position_ = 0;  // where the next read begins
};

// Finds the packed stream behind the header fields and records where it
// lies in report; false, with report's outcome set, when it cannot.
bool locate_dat_stream(DatStreamInput& input, UnpackReport& report);

// Unpacks the stream that locate_dat_stream found into windows, as
// unpack_dat does, filling in the rest of report.
void unpack_located(DatStreamInput& input, std::span<std::uint8_t> window, const HandOver& hand_over,
                    UnpackReport& report);

// The outcome of a stream that ended without its end code: a read that
// failed, with its reason, a pipe asked to go back, or a file cut short.
void note_early_end(const DatStreamInput& input, UnpackReport& report);

// The raw bytes the unpacker took, in full: its own count holds the low 32
// bits of it, and the reads tell how far it can have come.
std::uint64_t stream_bytes_taken(const DatStreamInput& input, std::uint32_t stream_offset,
                                 std::uint32_t counted);

}  // namespace korpack
