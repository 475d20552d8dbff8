// A file that starts as an MZ executable: a header whose page counts give
// the length of its load image, the rest zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kt_test {

// `pages` pages of 512 bytes with `last_page_bytes` in the last one (0: a
// whole page), in a file of file_size bytes.
inline std::vector<std::uint8_t> mz_file(std::uint16_t last_page_bytes, std::uint16_t pages,
                                         std::size_t file_size) {
    std::vector<std::uint8_t> file(file_size, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[2] = static_cast<std::uint8_t>(last_page_bytes);
    file[3] = static_cast<std::uint8_t>(last_page_bytes >> 8);
    file[4] = static_cast<std::uint8_t>(pages);
    file[5] = static_cast<std::uint8_t>(pages >> 8);
    return file;
}

}  // namespace kt_test
