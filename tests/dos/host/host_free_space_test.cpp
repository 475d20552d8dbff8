#include <gtest/gtest.h>

#include <cstdint>

#include "dos/host/drives/free_space.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

std::uint64_t product(const FreeSpace& s) {
    return std::uint64_t{s.sectors_per_cluster} * s.free_clusters * s.bytes_per_sector;
}

TEST(HostFreeSpace, TripleStaysWithin16BitsAndTheProductWithin32) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    struct Case {
        std::uint64_t free_bytes, total_bytes;
        FreeSpace expected;
    };
    const Case cases[] = {
        {4 * MiB, 16 * MiB, {1, 8192, 512, 32768}},              // small disk: exact
        {4 * MiB, 100 * MiB, {4, 2048, 512, 51200}},             // clusters grow with the disk
        {4 * MiB - 1, 16 * MiB, {1, 8191, 512, 32768}},          // partial clusters are not free
        {2000 * MiB, 4000 * MiB, {64, 64000, 512, 65535}},       // the largest cluster
        {900000 * MiB, 2000000 * MiB, {64, 65535, 512, 65535}},  // capped, no wrap
        {0, 0, {1, 0, 512, 0}},
    };
    for (const Case& c : cases) {
        const FreeSpace s = host::free_space_triple(c.free_bytes, c.total_bytes);
        EXPECT_EQ(s.sectors_per_cluster, c.expected.sectors_per_cluster) << c.free_bytes;
        EXPECT_EQ(s.free_clusters, c.expected.free_clusters) << c.free_bytes;
        EXPECT_EQ(s.bytes_per_sector, c.expected.bytes_per_sector) << c.free_bytes;
        EXPECT_EQ(s.total_clusters, c.expected.total_clusters) << c.free_bytes;
        EXPECT_LT(product(s), std::uint64_t{1} << 32);
        EXPECT_LE(product(s), c.free_bytes);
    }
}

TEST(HostFreeSpace, ReportsTheHostDiskAndUnknownDrives) {
    testing::ScratchFolder temp;
    HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog");
    for (std::uint8_t drive : {0, 3}) {
        const FreeSpace s = m.free_space(drive);
        EXPECT_NE(s.sectors_per_cluster, INVALID_DRIVE_MARK);
        EXPECT_EQ(s.bytes_per_sector, 512);
        EXPECT_LE(s.free_clusters, s.total_clusters);
        EXPECT_LT(product(s), std::uint64_t{1} << 32);
    }
    EXPECT_EQ(m.free_space(4).sectors_per_cluster, INVALID_DRIVE_MARK);  // D: not mapped
    EXPECT_EQ(m.free_space(27).sectors_per_cluster, INVALID_DRIVE_MARK);
}

}  // namespace
}  // namespace dos
