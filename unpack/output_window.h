// The decoder's output: a fixed window that is written out whenever it
// fills, so a chunk may yield any amount of output in fixed memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"

namespace unpack {

inline constexpr std::size_t WRITE_SIZE = 32768;

// Where the output goes: in the installer's pattern one write of at most
// WRITE_SIZE bytes at a time, otherwise a whole chunk or window at a time.
class OutputSink {
  public:
    virtual void write(ConstBuffer bytes) = 0;

  protected:
    OutputSink() = default;
    ~OutputSink() = default;
    OutputSink(const OutputSink&) = default;
    OutputSink& operator=(const OutputSink&) = default;
};

class OutputWindow {
  public:
    // The installer's writes: each chunk's output at its end, in writes of
    // WRITE_SIZE. ONE_PER_CHUNK keeps those points but makes one write of
    // each chunk's output, or of the window whenever it fills, for a sink
    // that takes any size at once. A host tool that owes no one the points
    // may ask for fewer: one write of the whole window each time it fills,
    // and the rest at finish().
    enum class Writes : std::uint8_t { PER_CHUNK, ONE_PER_CHUNK, WHOLE_WINDOWS };

    // The buffer's size is a non-zero multiple of WRITE_SIZE.
    OutputWindow(Buffer buffer, OutputSink& sink, Writes writes = Writes::PER_CHUNK)
        : buffer_(buffer), sink_(sink), writes_(writes) {}

    void put(ConstBuffer bytes);
    void fill(std::uint8_t value, std::size_t count);

    // The end of one chunk of input: what it yielded goes out in writes of
    // WRITE_SIZE and one of the rest (ONE_PER_CHUNK: in one write); a chunk
    // that yielded nothing makes one write of 0 bytes. With WHOLE_WINDOWS it
    // waits for finish().
    void end_chunk();
    // The end of the output: what is left goes out (WHOLE_WINDOWS).
    void finish();

    // The free part of the window, for a fast path that places bytes there
    // itself and then takes the first `count` of them with advance().
    [[nodiscard]] Buffer room() const { return buffer_.subspan(used_); }
    void advance(std::size_t count) { used_ += count; }

    // For a sink that keeps the bytes it is handed (a writer on a thread
    // of its own), from inside write() of a window that writes whole
    // windows: the buffer the window goes on in, of the same size.
    void go_on_in(Buffer fresh) { buffer_ = fresh; }

  private:
    void write_out();

    Buffer buffer_;
    OutputSink& sink_;
    std::size_t used_ = 0;
    bool wrote_in_chunk_ = false;
    Writes writes_;
};

}  // namespace unpack
