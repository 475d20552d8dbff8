#include "tools/mkdisks/checker_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An MZ header declaring `pages` pages with `last` bytes in the last one.
Bytes mz(std::uint16_t last, std::uint16_t pages, std::size_t file_size) {
    Bytes file(file_size, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[2] = static_cast<std::uint8_t>(last);
    file[3] = static_cast<std::uint8_t>(last >> 8);
    file[4] = static_cast<std::uint8_t>(pages);
    file[5] = static_cast<std::uint8_t>(pages >> 8);
    return file;
}

TEST(CheckerTable, TheTableGoesBehindTheLoadImage) {
    // 28 pages with 118 bytes in the last: 27 * 512 + 118.
    EXPECT_EQ(load_image_length(mz(118, 28, 14496)), 13942u);
    // A last page of 0 bytes is a whole one.
    EXPECT_EQ(load_image_length(mz(0, 2, 1024)), 1024u);
    EXPECT_EQ(checker_size_with_table(mz(118, 28, 13942), 4), 13942u + 34 + 4 * 130);
}

TEST(CheckerTable, RefusesAnythingButADosExecutable) {
    const Bytes host_program = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
    EXPECT_THROW(load_image_length(host_program), Error);
    EXPECT_THROW(load_image_length(mz(0, 0, 64)), Error);     // no load image
    EXPECT_THROW(load_image_length(mz(100, 3, 600)), Error);  // longer than the file
}

}  // namespace
}  // namespace mkdisks
