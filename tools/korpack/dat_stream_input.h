// KORVAL.DAT on the host, read as the installer reads it, for the tools
// that unpack or measure its packed stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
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

  private:
    std::istream& dat_;
    int read_error_ = 0;
    ReadProgress progress_;
    std::uint64_t position_ = 0;  // where the next read begins
};

// Finds the packed stream behind the header fields and records where it
// lies in report; false, with report's outcome set, when it cannot.
bool locate_dat_stream(DatStreamInput& input, UnpackReport& report);

// The outcome of a stream that ended without its end code: a read that
// failed, with its reason, or a file cut short.
void note_early_end(const DatStreamInput& input, UnpackReport& report);

}  // namespace korpack
