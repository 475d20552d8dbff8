/*
 * Appends bytes to the data area at one cursor; every write ends in put_byte, whose bound check
 * therefore covers them all, and each returned reference is the cursor taken before writing.
 */
#include "install/data_area_builder.h"

#include <array>

#include "dos/little_endian.h"

namespace install {

DataAreaBuilder& DataAreaBuilder::put_byte(std::uint8_t value) {
    // The cursor stays at SIZE once full, so with 65,536 bytes here() then gives 0; only
    // overflowed() tells that reference from a real one.
    if (next_ >= DataArea::SIZE) {
        overflowed_ = true;
        return *this;
    }
    data_.set_byte(static_cast<Ref>(next_), value);
    ++next_;
    return *this;
}

DataAreaBuilder& DataAreaBuilder::put(std::string_view bytes) {
    for (char c : bytes) put_byte(static_cast<std::uint8_t>(c));
    return *this;
}

DataAreaBuilder& DataAreaBuilder::put_repeated(std::uint8_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_byte(value);
    return *this;
}

DataAreaBuilder& DataAreaBuilder::put_word(std::uint16_t value) {
    std::array<std::uint8_t, 2> bytes{};
    dos::store_le16(bytes, value);
    // With one byte of room left, 0x1234 leaves 0x34 stored and drops 0x12.
    put_byte(bytes[0]);
    return put_byte(bytes[1]);
}

DataAreaBuilder& DataAreaBuilder::put_code(std::uint8_t code, Ref operand) {
    put_byte(code);
    return put_word(operand);
}

Ref DataAreaBuilder::text(std::string_view bytes) {
    const Ref start = here();
    put(bytes).put_end();
    return start;
}

Ref DataAreaBuilder::reserve(std::size_t count) {
    const Ref start = here();
    // Writing the zeros, not just moving the cursor, keeps the bound check.
    put_repeated(0, count);
    return start;
}

Ref DataAreaBuilder::byte(std::uint8_t value) {
    const Ref start = here();
    put_byte(value);
    return start;
}

Ref DataAreaBuilder::word(std::uint16_t value) {
    const Ref start = here();
    put_word(value);
    return start;
}

}  // namespace install
