#include "tools/korpack/korval_dat.h"

#include <array>

#include "tools/korpack/stream_packer.h"

namespace korpack {

namespace {

constexpr std::uint32_t OFFSET_FIELD = 8;
constexpr std::uint32_t STREAM_START = 12;

std::uint32_t read_le(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

std::vector<std::uint8_t> wrap_stream(std::span<const std::uint8_t> stream) {
    std::array<std::uint8_t, STREAM_START> header{};
    for (std::size_t i = 0; i < 4; ++i)
        header[OFFSET_FIELD + i] = static_cast<std::uint8_t>(STREAM_START >> (8 * i));
    std::vector<std::uint8_t> file;
    file.reserve(header.size() + stream.size());
    for (std::uint8_t b : header) file.push_back(b);
    for (std::uint8_t b : stream) file.push_back(b);
    return file;
}

std::vector<std::uint8_t> make_korval_dat(std::span<const std::uint8_t> data, const PackOptions& options) {
    return wrap_stream(pack_stream(data, options));
}

std::optional<DatHeader> read_dat_header(std::span<const std::uint8_t> file) {
    if (file.size() < 4) return std::nullopt;
    const auto locator = static_cast<std::uint16_t>(read_le(file, 0, 2));
    const auto field = static_cast<std::uint16_t>(locator * 16u + 8u);
    if (file.size() < std::size_t{field} + 4) return std::nullopt;
    return DatHeader{locator, read_le(file, field, 4)};
}

}  // namespace korpack
