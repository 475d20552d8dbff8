#include "tools/mkdisks/set_report.h"

#include <gtest/gtest.h>

namespace mkdisks {
namespace {

// What mkdisks prints of a set: each disk's clusters, each file's size in
// words that fit the count.
TEST(SetReport, NamesEachFileWithItsSize) {
    DistributionSet set;
    set.disk1_files = {{"README.TXT", {'x'}}, {"KORVAL.1", std::vector<std::uint8_t>(1234567)}};
    set.disk2_files = {{"KORVAL.2", {}}};
    EXPECT_EQ(describe_set(set, "out/disk1", "out/disk2", FLOPPY_1440),
              "disk 1 out/disk1: 2,413 of 2,847 clusters used\n"
              "  README.TXT               1 byte\n"
              "  KORVAL.1         1,234,567 bytes\n"
              "disk 2 out/disk2: 0 of 2,847 clusters used\n"
              "  KORVAL.2                 0 bytes\n");
}

}  // namespace
}  // namespace mkdisks
