#include "tools/progress/progress_line.h"

#include <gtest/gtest.h>

namespace progress {
namespace {

TEST(ByteSize, PicksTheUnitThatKeepsTheFigureShort) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1.0 MiB"},  // not "1024.0 KiB"
        {std::uint64_t{5} << 30, "5.0 GiB"},
        {std::uint64_t{3} << 40, "3.0 TiB"},
        {std::uint64_t{2048} << 40, "2048.0 TiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(byte_size(bytes), text) << bytes;
}

TEST(ProgressLine, ShowsDoneTotalShareAndRate) {
    EXPECT_EQ(progress_line("packing", 1 << 20, 4 << 20, 2.0),
              "packing 1.0 MiB of 4.0 MiB (25%), 512.0 KiB/s");
    // No rate before there is time to measure one.
    EXPECT_EQ(progress_line("packing", 0, 4 << 20, 0.0), "packing 0 B of 4.0 MiB (0%)");
    // Done never passes the total, and nothing to do is all done.
    EXPECT_EQ(progress_line("x", 9, 5, 0.0), "x 5 B of 5 B (100%)");
    EXPECT_EQ(progress_line("x", 0, 0, 0.0), "x 0 B of 0 B (100%)");
}

}  // namespace
}  // namespace progress
