#include "diskcheck/stamp/stamp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "checktable/checksum_table.h"
#include "diskcheck/stamp_field.h"
#include "dos/little_endian.h"

namespace diskcheck::stamp {

std::string stamp_executable(const std::filesystem::path& executable) {
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(executable, std::ios::binary);
        if (!in) {
            return "cannot read " + executable.string();
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto marker = stamp_marker();
    const auto first = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    if (first == bytes.end()) {
        return "no DATABASE_OFFSET field in " + executable.string();
    }
    if (std::search(first + 1, bytes.end(), marker.begin(), marker.end()) != bytes.end()) {
        return "more than one DATABASE_OFFSET marker in " + executable.string();
    }
    const auto value_at = static_cast<std::size_t>(first - bytes.begin()) + StampField::MARKER_SIZE;
    constexpr std::size_t VALUE_SIZE = sizeof(StampField::value);
    if (value_at + VALUE_SIZE > bytes.size()) {
        return "DATABASE_OFFSET field cut short in " + executable.string();
    }
    if (!std::all_of(bytes.begin() + value_at, bytes.begin() + value_at + VALUE_SIZE,
                     [](std::uint8_t b) { return b == 0; })) {
        return executable.string() + " is stamped already";
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return executable.string() + " is too large for a 32-bit file position";
    }
    std::array<std::uint8_t, VALUE_SIZE> value{};
    dos::store_le32(value, static_cast<std::uint32_t>(bytes.size()));
    const std::array<char, checktable::ChecksumTable::HEAD_SIZE> empty_table{};

    // In place, so the file keeps its permissions.
    std::fstream out(executable, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(value_at));
    out.write(reinterpret_cast<const char*>(value.data()), value.size());
    out.seekp(0, std::ios::end);
    out.write(empty_table.data(), empty_table.size());
    out.close();
    if (!out) {
        return "cannot write " + executable.string();
    }
    return {};
}

}  // namespace diskcheck::stamp
