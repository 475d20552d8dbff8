#include "tools/mkdisks/checker_table_offset.h"

#include <gtest/gtest.h>

#include <vector>

#include "diskcheck/stamp_field.h"

namespace mkdisks {
namespace {

std::vector<std::uint8_t> mz(std::uint16_t last_page_bytes, std::uint16_t pages) {
    std::vector<std::uint8_t> exe(2048, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    exe[2] = static_cast<std::uint8_t>(last_page_bytes);
    exe[3] = static_cast<std::uint8_t>(last_page_bytes >> 8);
    exe[4] = static_cast<std::uint8_t>(pages);
    exe[5] = static_cast<std::uint8_t>(pages >> 8);
    return exe;
}

TEST(CheckerTableOffset, ADosCheckerKeepsItsTableBehindTheLoadImage) {
    EXPECT_EQ(checker_table_offset(mz(0x1F0, 3)), 2u * 512 + 0x1F0);
    EXPECT_EQ(checker_table_offset(mz(0, 3)), 3u * 512) << "0: the last page is full";
    EXPECT_FALSE(checker_table_offset(mz(0, 0)));
    EXPECT_FALSE(checker_table_offset(mz(0, 9))) << "a load image longer than the file";
}

TEST(CheckerTableOffset, AHostCheckerKeepsItAtItsStampedPosition) {
    std::vector<std::uint8_t> exe(300, 0x7F);
    const auto marker = diskcheck::stamp_marker();
    std::copy(marker.begin(), marker.end(), exe.begin() + 100);
    std::fill(exe.begin() + 112, exe.begin() + 116, 0);
    EXPECT_FALSE(checker_table_offset(exe)) << "linked, never stamped";
    exe[112] = 0x34;
    exe[113] = 0x12;
    EXPECT_EQ(checker_table_offset(exe), 0x1234u);
    EXPECT_FALSE(checker_table_offset(std::vector<std::uint8_t>(300, 0x7F)));
}

}  // namespace
}  // namespace mkdisks
