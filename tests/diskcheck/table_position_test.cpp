// Where a tool finds a checker's table: behind a DOS checker's load image,
// or at the position stamped into a host build.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "diskcheck/checker.h"
#include "diskcheck/stamp_field.h"
#include "tests/support/mz_file.h"

namespace diskcheck {
namespace {

std::vector<std::uint8_t> mz(std::uint16_t last_page_bytes, std::uint16_t pages) {
    return kt_test::mz_file(last_page_bytes, pages, 2048);
}

TEST(TablePosition, ADosCheckerKeepsItsTableBehindTheLoadImage) {
    const struct {
        std::uint16_t last, pages;
        bool found;
        std::uint32_t offset;
    } cases[] = {
        {0x1F0, 3, true, 2 * 512 + 0x1F0},
        {0, 3, true, 3 * 512},  // 0: the last page is full
        {0, 0, false, 0},
        {0, 9, false, 0},  // a load image longer than the file
    };
    for (const auto& c : cases) {
        const TablePosition at = table_position(mz(c.last, c.pages));
        EXPECT_EQ(at.found, c.found) << c.last << " " << c.pages;
        if (c.found) {
            EXPECT_EQ(at.offset, c.offset) << c.last << " " << c.pages;
        }
    }
    EXPECT_EQ(load_image_length(mz(0, 9)), 9u * 512);
    EXPECT_EQ(load_image_length(std::vector<std::uint8_t>{0x7F, 'E', 'L', 'F', 2, 1}), 0u);
}

TEST(TablePosition, AHostCheckerKeepsItAtItsStampedPosition) {
    std::vector<std::uint8_t> exe(300, 0x7F);
    const auto marker = stamp_marker();
    std::copy(marker.begin(), marker.end(), exe.begin() + 100);
    std::fill(exe.begin() + 112, exe.begin() + 116, 0);
    EXPECT_FALSE(table_position(exe).found) << "linked, never stamped";
    exe[112] = 0x34;
    exe[113] = 0x12;
    EXPECT_TRUE(table_position(exe).found);
    EXPECT_EQ(table_position(exe).offset, 0x1234u);
    EXPECT_FALSE(table_position(std::vector<std::uint8_t>(300, 0x7F)).found);
    EXPECT_FALSE(table_position(std::vector<std::uint8_t>(exe.begin(), exe.begin() + 114)).found) << "cut in its value";
}

}  // namespace
}  // namespace diskcheck
