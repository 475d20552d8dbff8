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

    // Bytes of the near segment.
    void put(std::span<const std::uint8_t> bytes) {
        if (bytes.size() <= to_.room()) {
            to_.put(bytes.data(), bytes.size());
        } else {
            commit();
            window_.put(ConstBuffer(bytes));
            to_ = BufferWriter(window_.room());
        }
    }
    void fill(std::uint8_t value, std::size_t count) {
        if (count <= to_.room()) {
            to_.fill(value, count);
        } else {
            commit();
            window_.fill(value, count);
            to_ = BufferWriter(window_.room());
        }
    }

    // Hands what was written to the window; the cursor goes on behind it.
    void commit() {
        window_.advance(to_.written());
        to_ = BufferWriter(window_.room());
    }

  private:
    OutputWindow& window_;
    BufferWriter to_;
};

}  // namespace unpack
