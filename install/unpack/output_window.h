// The decoder's output: a fixed window that is written out whenever it
// fills, so a chunk may yield any amount of output in fixed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace unpack {

inline constexpr std::size_t WRITE_SIZE = 32768;

// Where the output goes, one write of at most WRITE_SIZE bytes at a time.
class OutputSink {
  public:
    virtual void write(std::span<const std::uint8_t> bytes) = 0;

  protected:
    OutputSink() = default;
    ~OutputSink() = default;
    OutputSink(const OutputSink&) = default;
    OutputSink& operator=(const OutputSink&) = default;
};

class OutputWindow {
  public:
    // The buffer's size is a non-zero multiple of WRITE_SIZE.
    OutputWindow(std::span<std::uint8_t> buffer, OutputSink& sink) : buffer_(buffer), sink_(sink) {}

    void put(const std::uint8_t* bytes, std::size_t count);
    void fill(std::uint8_t value, std::size_t count);

    // The end of one chunk of input: what it yielded goes out in writes of
    // WRITE_SIZE and one of the rest; a chunk that yielded nothing makes one
    // write of 0 bytes.
    void end_chunk();

    // Direct access for the decoder's fast path: bytes may be placed from
    // cursor() up to end() and then taken with advance().
    [[nodiscard]] std::uint8_t* cursor() { return buffer_.data() + used_; }
    [[nodiscard]] std::uint8_t* end() { return buffer_.data() + buffer_.size(); }
    void advance_to(std::uint8_t* position) { used_ = static_cast<std::size_t>(position - buffer_.data()); }

  private:
    void write_out();

    std::span<std::uint8_t> buffer_;
    OutputSink& sink_;
    std::size_t used_ = 0;
    bool wrote_in_chunk_ = false;
};

}  // namespace unpack
