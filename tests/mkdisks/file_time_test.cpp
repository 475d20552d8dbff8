#include "tools/mkdisks/file_time.h"

#include <gtest/gtest.h>

#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

TEST(FileTime, SourceDateEpochOrTheFixedTimeAndNothingMalformed) {
    EXPECT_EQ(file_time(nullptr), DEFAULT_FILE_TIME);
    EXPECT_EQ(file_time(""), DEFAULT_FILE_TIME);
    EXPECT_EQ(file_time("0"), 0);
    EXPECT_EQ(file_time("1700000000"), 1700000000);
    for (const char* bad : {"yesterday", "-5", "12x", " 12", "1.5", "1e9", "9999999999999999999"}) {
        EXPECT_THROW(file_time(bad), Error) << bad;
    }
}

// In UTC, whatever the time zone; DOS keeps two-second steps and the years
// 1980 to 2107.
TEST(FileTime, DosStampsOfMomentsInAndOutsideTheDosRange) {
    struct Case {
        std::int64_t seconds;
        std::uint16_t time;
        std::uint16_t date;
    };
    const Case cases[] = {
        {DEFAULT_FILE_TIME, 0x0000, 0x0021},  // 1980-01-01 00:00:00
        {0, 0x0000, 0x0021},                  // before 1980: its first day
        {1700000000, 0xB1AA, 0x576E},         // 2023-11-14 22:13:20
        {1700000001, 0xB1AA, 0x576E},         // an odd second rounds down
        {1800000000, 0x4000, 0x5E2F},         // 2027-01-15 08:00:00
        {4354819198, 0xBF7D, 0xFF9F},         // 2107-12-31 23:59:58, the last
        {9999999999, 0xBF7D, 0xFF9F},
    };
    for (const Case& c : cases) {
        const dos::fat::Stamp stamp = dos_stamp(c.seconds);
        EXPECT_EQ(stamp.time, c.time) << c.seconds;
        EXPECT_EQ(stamp.date, c.date) << c.seconds;
    }
}

}  // namespace
}  // namespace mkdisks
