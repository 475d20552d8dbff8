// The one way to the installer's two large buffers, copy_buffer and the
// read buffer, and to the bytes the unpacker is fed. On the host a view is
// a plain span. In the DOS build each large buffer is a segment of its own
// beyond the near segment the compiled code addresses, so a view is an
// address counted from the near segment's base and its bytes are reached
// only through the segment-override routines of dos/msdos.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#if KT_DOS_BUILD
#include "dos/msdos/far_memory.h"
#endif

namespace install {

template <typename Byte>
class BufferSpan {
    static_assert(std::is_same_v<std::remove_const_t<Byte>, std::uint8_t>);

  public:
    constexpr BufferSpan() = default;

#if KT_DOS_BUILD
    // Near bytes: their address is their offset in the near segment.
    BufferSpan(std::span<Byte> near)
        : address_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(near.data()))),
          size_(near.size()) {}
    // A far buffer, at `address` from the near segment's base.
    static constexpr BufferSpan at_address(std::uint32_t address, std::size_t size) {
        BufferSpan view;
        view.address_ = address;
        view.size_ = size;
        return view;
    }
    // A read-only view of the same bytes.
    operator BufferSpan<const std::uint8_t>() const requires(!std::is_const_v<Byte>) {
        return BufferSpan<const std::uint8_t>::at_address(address_, size_);
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::uint8_t operator[](std::size_t at) const { return dos::far_get(address_ + at); }
    void set(std::size_t at, std::uint8_t value) const requires(!std::is_const_v<Byte>) {
        dos::far_set(address_ + at, value);
    }
    [[nodiscard]] BufferSpan subspan(std::size_t at, std::size_t count) const {
        return at_address(address_ + at, count);
    }
    [[nodiscard]] BufferSpan subspan(std::size_t at) const { return subspan(at, size_ - at); }
    [[nodiscard]] BufferSpan first(std::size_t count) const { return subspan(0, count); }

    // Copies `from`'s bytes to position `at`.
    void copy_in(std::size_t at, BufferSpan<const std::uint8_t> from) const requires(!std::is_const_v<Byte>) {
        dos::far_copy(address_ + at, from.address(), from.size());
    }
    void fill(std::size_t at, std::uint8_t value, std::size_t count) const requires(!std::is_const_v<Byte>) {
        dos::far_fill(address_ + at, value, count);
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
#else
    constexpr BufferSpan(std::span<Byte> bytes) : bytes_(bytes) {}
    // Containers and spans of other extents, as std::span takes them.
    template <typename Range>
    requires(!std::is_same_v<std::remove_cvref_t<Range>, BufferSpan> &&
             std::is_convertible_v<Range&&, std::span<Byte> >) constexpr BufferSpan(Range&& range)
        : bytes_(static_cast<Range&&>(range)) {}
    constexpr operator BufferSpan<const std::uint8_t>() const requires(!std::is_const_v<Byte>) {
        return BufferSpan<const std::uint8_t>(std::span<const std::uint8_t>(bytes_));
    }

    [[nodiscard]] constexpr std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] constexpr std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }
    constexpr void set(std::size_t at, std::uint8_t value) const requires(!std::is_const_v<Byte>) {
        bytes_[at] = value;
    }
    [[nodiscard]] constexpr BufferSpan subspan(std::size_t at, std::size_t count) const {
        return BufferSpan(bytes_.subspan(at, count));
    }
    [[nodiscard]] constexpr BufferSpan subspan(std::size_t at) const {
        return BufferSpan(bytes_.subspan(at));
    }
    [[nodiscard]] constexpr BufferSpan first(std::size_t count) const {
        return BufferSpan(bytes_.first(count));
    }

    void copy_in(std::size_t at, BufferSpan<const std::uint8_t> from) const requires(!std::is_const_v<Byte>) {
        if (from.size() != 0) __builtin_memcpy(bytes_.data() + at, from.host_bytes().data(), from.size());
    }
    void fill(std::size_t at, std::uint8_t value, std::size_t count) const requires(!std::is_const_v<Byte>) {
        if (count != 0) __builtin_memset(bytes_.data() + at, value, count);
    }

    [[nodiscard]] constexpr std::span<Byte> for_dos() const { return bytes_; }

    // The bytes themselves, for the host's fast paths.
    [[nodiscard]] constexpr std::span<Byte> host_bytes() const { return bytes_; }

  private:
    std::span<Byte> bytes_;
#endif
};

using Buffer = BufferSpan<std::uint8_t>;
using ConstBuffer = BufferSpan<const std::uint8_t>;

}  // namespace install
