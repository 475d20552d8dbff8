// The free part of the output window, written through a BufferWriter a
// whole run at a time. A run that does not fit in what is left goes to the
// window itself, which writes out what it holds and takes the rest. What
// was written through the cursor counts as output once it is committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "unpack/buffer_span.h"
#include "unpack/output_window.h"

namespace unpack {

class WindowCursor {
  public:
    explicit WindowCursor(OutputWindow& window) : window_(window), to_(window.room()) {}
    ~WindowCursor() { commit(); }
    WindowCursor(const WindowCursor&) = delete;
    WindowCursor& operator=(const WindowCursor&) = delete;

    [[nodiscard]] std::size_t room() const { return to_.room(); }

    // Bytes of the near segment. Most runs fit: those cost a test and a
    // move, in the caller's own loop.
    [[gnu::always_inline]] void put(std::span<const std::uint8_t> bytes) {
        if (bytes.size() <= to_.room()) {
            to_.put(bytes.data(), bytes.size());
        } else {
            spill(bytes);
        }
    }
    [[gnu::always_inline]] void fill(std::uint8_t value, std::size_t count) {
        if (count <= to_.room()) {
            to_.fill(value, count);
        } else {
            spill(value, count);
        }
    }

    // Hands what was written to the window; the cursor goes on behind it.
    void commit() {
        window_.advance(to_.written());
        to_ = BufferWriter(window_.room());
    }

  private:
    [[gnu::noinline]] void spill(std::span<const std::uint8_t> bytes) {
        commit();
        window_.put(ConstBuffer(bytes));
        to_ = BufferWriter(window_.room());
    }
    [[gnu::noinline]] void spill(std::uint8_t value, std::size_t count) {
        commit();
        window_.fill(value, count);
        to_ = BufferWriter(window_.room());
    }

    OutputWindow& window_;
    BufferWriter to_;
};

}  // namespace unpack
