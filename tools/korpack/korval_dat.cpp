#include "tools/korpack/korval_dat.h"

#include <array>

#include "tools/korpack/stream_packer.h"

namespace korpack {

namespace {

constexpr std::uint32_t OFFSET_FIELD = 8;
constexpr std::uint32_t STREAM_START = 12;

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

}  // namespace korpack
