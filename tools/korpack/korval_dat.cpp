/*
 * Puts a fixed 12-byte header before a packed stream; nothing in it depends on the stream, so
 * wrapping an empty one gives a header to which the stream can be appended later.
 */
#include "tools/korpack/korval_dat.h"

#include <array>

#include "dos/little_endian.h"
#include "tools/korpack/stream_packer.h"

namespace korpack {

namespace {

constexpr std::uint32_t OFFSET_FIELD = 8;
constexpr std::uint32_t STREAM_START = 12;

}  // namespace

std::vector<std::uint8_t> wrap_stream(std::span<const std::uint8_t> stream) {
    // Zeroed by the braces: the locator word must be 0 for the offset field to be found at 0 * 16
    // + 8 = 8.
    std::array<std::uint8_t, STREAM_START> header{};
    // Bytes 8 to 11 become 0C 00 00 00.
    dos::store_le32(std::span(header).subspan<OFFSET_FIELD, 4>(), STREAM_START);
    std::vector<std::uint8_t> file;
    file.reserve(header.size() + stream.size());
    for (std::uint8_t b : header) file.push_back(b);
    for (std::uint8_t b : stream) file.push_back(b);
    return file;
}

std::vector<std::uint8_t> make_korval_dat(std::span<const std::uint8_t> data, const PackOptions& options) {
    return wrap_stream(pack_stream(data, options));
}

}  // namespace korpack
