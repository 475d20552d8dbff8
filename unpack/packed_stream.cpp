#include "unpack/packed_stream.h"

namespace unpack {

namespace {

bool read_field(PackedInput& input, Buffer field) {
    return input.read(field.first(HEADER_FIELD_SIZE)) == HEADER_FIELD_SIZE;
}

std::uint32_t field_value(Buffer field, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | field[static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

bool locate_packed_stream(PackedInput& input, Buffer field, StreamPosition& where) {
    if (!read_field(input, field)) return false;
    where.locator = static_cast<std::uint16_t>(field_value(field, 2));
    input.seek(static_cast<std::uint16_t>(where.locator * 16u + 8u));
    if (!read_field(input, field)) return false;
    where.offset = field_value(field, 4);
    input.seek(where.offset);
    return true;
}

StreamEnd unpack_stream(PackedInput& input, Buffer read_buffer, Unpacker& unpacker, OutputWindow& out) {
    unpacker.reset();
    for (;;) {
        input.before_chunk();
        const std::uint16_t count = input.read(read_buffer);
        // Only the end code tells that the stream is whole; it may be the
        // last byte of the file, which leaves the decoder stopped.
        if (count == 0)
            return unpacker.state() == PairState::STOPPED ? StreamEnd::END_CODE : StreamEnd::CUT_SHORT;
        const FeedResult result = unpacker.feed(read_buffer.first(count), out);
        // What was decoded before a loop showed up is written all the same.
        out.end_chunk();
        if (result == FeedResult::LOOPING) return StreamEnd::LOOPING;
        if (result == FeedResult::ENDED) return StreamEnd::END_CODE;
    }
}

}  // namespace unpack
