// Lays texts, buffers and variables one after another into a DataArea and
// hands back where each begins. Used once, by lay_out().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "install/data_area.h"

namespace install {

class DataAreaBuilder {
  public:
    explicit DataAreaBuilder(DataArea& data) : data_(data) {}

    // Where the next byte goes.
    [[nodiscard]] Ref here() const { return static_cast<Ref>(next_); }
    // How many bytes were laid out.
    [[nodiscard]] std::size_t used() const { return next_; }
    // True once something did not fit in the segment; nothing is written
    // past its end.
    [[nodiscard]] bool overflowed() const { return overflowed_; }

    // Raw bytes without a terminator, for building a message piece by piece.
    DataAreaBuilder& put(std::string_view bytes);
    DataAreaBuilder& put_repeated(std::uint8_t value, std::size_t count);
    DataAreaBuilder& put_byte(std::uint8_t value);
    DataAreaBuilder& put_word(std::uint16_t value);
    // A message code and its operand, low byte first.
    DataAreaBuilder& put_code(std::uint8_t code, Ref operand);
    // The zero byte that ends a text.
    DataAreaBuilder& put_end() { return put_byte(0); }

    // A whole NUL-terminated text; returns its reference.
    Ref text(std::string_view bytes);
    // `count` zero bytes; returns the reference of the first.
    Ref reserve(std::size_t count);
    Ref byte(std::uint8_t value);
    Ref word(std::uint16_t value);

  private:
    DataArea& data_;
    std::size_t next_ = 0;
    bool overflowed_ = false;
};

}  // namespace install
