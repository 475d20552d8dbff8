// Cursors over one far buffer of the DOS build, for the unpacker's fast
// path: the buffer's segment is worked out once, when the cursor is made,
// and each read or each run of bytes written loads it into a segment
// register of its own (FS to read, ES for the string moves), so nothing
// assumes that a segment register keeps its value between two calls.
// Offsets stay below 64 KiB: a cursor covers at most the rest of the
// segment its buffer begins in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/msdos/far_buffer_span.h"

namespace dos {

inline constexpr std::uint32_t SEGMENT_BYTES = 0x10000;

// Reads a far buffer's bytes by index.
class FarReader {
  public:
    explicit FarReader(FarBufferSpan<const std::uint8_t> bytes)
        : segment_(segment_of(bytes.address())), base_(bytes.address() & 15u) {}

    [[nodiscard]] std::uint8_t operator[](std::size_t at) const {
        std::uint8_t value;
        asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                     : "=q"(value)
                     : "r"(segment_), "r"(base_ + at)
                     : "memory");
        return value;
    }

  private:
    std::uint32_t segment_;
    std::uint32_t base_;
};

// Writes a far buffer front to back, a whole run at a time.
class FarWriter {
  public:
    explicit FarWriter(FarBufferSpan<std::uint8_t> room)
        : segment_(segment_of(room.address())), start_(room.address() & 15u), at_(start_),
          end_(room.size() < SEGMENT_BYTES - start_ ? start_ + room.size() : SEGMENT_BYTES) {}

    [[nodiscard]] std::size_t room() const { return end_ - at_; }
    [[nodiscard]] std::size_t written() const { return at_ - start_; }

    // `count` bytes of the near segment, at most room().
    void put(const std::uint8_t* near, std::size_t count) {
        std::uint32_t from = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(near));
        std::uint32_t to = at_;
        std::uint32_t n = count;
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                     : "+S"(from), "+D"(to), "+c"(n)
                     : "r"(segment_)
                     : "memory");
        at_ += count;
    }
    // `count` bytes of `value`, at most room().
    void fill(std::uint8_t value, std::size_t count) {
        std::uint32_t to = at_;
        std::uint32_t n = count;
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
                     : "+D"(to), "+c"(n)
                     : "a"(value), "r"(segment_)
                     : "memory");
        at_ += count;
    }

  private:
    std::uint32_t segment_;
    std::uint32_t start_;
    std::uint32_t at_;
    std::uint32_t end_;
};

}  // namespace dos
