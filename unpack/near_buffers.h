// The host's view of the installer's large buffers and of the bytes the
// unpacker is fed: a plain span, and the cursors a fast path reads and
// writes one with (buffer_span.h picks them for the host).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace unpack {

template <typename Byte>
class BufferSpan {
    static_assert(std::is_same_v<std::remove_const_t<Byte>, std::uint8_t>);

  public:
    constexpr BufferSpan() = default;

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
};

class BufferReader {
  public:
    explicit BufferReader(BufferSpan<const std::uint8_t> bytes) : bytes_(bytes.host_bytes().data()) {}
    [[nodiscard]] std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }

  private:
    const std::uint8_t* bytes_;
};

class BufferWriter {
  public:
    explicit BufferWriter(BufferSpan<std::uint8_t> room)
        : start_(room.host_bytes().data()), at_(start_), end_(start_ + room.size()) {}
    [[nodiscard]] std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }
    [[nodiscard]] std::size_t written() const { return static_cast<std::size_t>(at_ - start_); }
    void put(const std::uint8_t* bytes, std::size_t count) {
        if (count != 0) __builtin_memcpy(at_, bytes, count);
        at_ += count;
    }
    void fill(std::uint8_t value, std::size_t count) {
        if (count != 0) __builtin_memset(at_, value, count);
        at_ += count;
    }

  private:
    std::uint8_t* start_;
    std::uint8_t* at_;
    std::uint8_t* end_;
};

}  // namespace unpack
