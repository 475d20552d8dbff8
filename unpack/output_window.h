// The decoder's output: a fixed window that is written out whenever it
// fills, so a chunk may yield any amount of output in fixed memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/buffer_span.h"

namespace unpack {

using install::Buffer;
using install::ConstBuffer;

inline constexpr std::size_t WRITE_SIZE = 32768;

// Where the output goes, one write of at most WRITE_SIZE bytes at a time.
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
    // The buffer's size is a non-zero multiple of WRITE_SIZE.
    OutputWindow(Buffer buffer, OutputSink& sink) : buffer_(buffer), sink_(sink) {}

    void put(ConstBuffer bytes);
    void fill(std::uint8_t value, std::size_t count);

    // The end of one chunk of input: what it yielded goes out in writes of
    // WRITE_SIZE and one of the rest; a chunk that yielded nothing makes one
    // write of 0 bytes.
    void end_chunk();

#if !KT_DOS_BUILD
    // The host decoder's fast path places bytes from cursor() up to end()
    // itself and then takes them with advance_to().
    [[nodiscard]] std::uint8_t* cursor() { return buffer_.host_bytes().data() + used_; }
    [[nodiscard]] std::uint8_t* end() { return buffer_.host_bytes().data() + buffer_.size(); }
    void advance_to(std::uint8_t* position) {
        used_ = static_cast<std::size_t>(position - buffer_.host_bytes().data());
    }
#endif

  private:
    void write_out();

    Buffer buffer_;
    OutputSink& sink_;
    std::size_t used_ = 0;
    bool wrote_in_chunk_ = false;
};

}  // namespace unpack
