// The DOS build's view of the installer's large buffers. Each is a
// segment of its own beyond the near segment the compiled code addresses,
// so a view is an address counted from the near segment's base and its
// bytes are reached only through the segment-override routines of
// far_memory.h. unpack/buffer_span.h picks it for the DOS build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "dos/msdos/far_memory.h"

namespace dos {

template <typename Byte>
class FarBufferSpan {
    static_assert(std::is_same_v<std::remove_const_t<Byte>, std::uint8_t>);

  public:
    constexpr FarBufferSpan() = default;

    // Near bytes: their address is their offset in the near segment.
    FarBufferSpan(std::span<Byte> near)
        : address_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(near.data()))),
          size_(near.size()) {}
    // A far buffer, at `address` from the near segment's base.
    static constexpr FarBufferSpan at_address(std::uint32_t address, std::size_t size) {
        FarBufferSpan view;
        view.address_ = address;
        view.size_ = size;
        return view;
    }
    // A read-only view of the same bytes.
    operator FarBufferSpan<const std::uint8_t>() const requires(!std::is_const_v<Byte>) {
        return FarBufferSpan<const std::uint8_t>::at_address(address_, size_);
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::uint8_t operator[](std::size_t at) const { return far_get(address_ + at); }
    void set(std::size_t at, std::uint8_t value) const requires(!std::is_const_v<Byte>) {
        far_set(address_ + at, value);
    }
    [[nodiscard]] FarBufferSpan subspan(std::size_t at, std::size_t count) const {
        return at_address(address_ + at, count);
    }
    [[nodiscard]] FarBufferSpan subspan(std::size_t at) const { return subspan(at, size_ - at); }
    [[nodiscard]] FarBufferSpan first(std::size_t count) const { return subspan(0, count); }

    // Copies `from`'s bytes to position `at`.
    void copy_in(std::size_t at, FarBufferSpan<const std::uint8_t> from) const
        requires(!std::is_const_v<Byte>) {
        far_copy(address_ + at, from.address(), from.size());
    }
    void fill(std::size_t at, std::uint8_t value, std::size_t count) const requires(!std::is_const_v<Byte>) {
        far_fill(address_ + at, value, count);
    }

    // For a DOS service only: DosMachine turns the span's address into a
    // segment and an offset. Nothing dereferences it.
    [[nodiscard]] std::span<Byte> for_dos() const {
        return {reinterpret_cast<Byte*>(static_cast<std::uintptr_t>(address_)), size_};
    }
    [[nodiscard]] std::uint32_t address() const { return address_; }

  private:
    std::uint32_t address_ = 0;
    std::size_t size_ = 0;
};

}  // namespace dos
