#include "tools/mkdisks/disk_plan.h"

#include <gtest/gtest.h>

#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

constexpr std::uint64_t CLUSTERS = 2847;

TEST(Floppy, A144MbFloppyHolds2847ClustersOf512Bytes) {
    EXPECT_EQ(FLOPPY_1440.capacity(), 1'457'664u);
    EXPECT_EQ(FLOPPY_1440.clusters_for(0), 0u);
    EXPECT_EQ(FLOPPY_1440.clusters_for(1), 1u);
    EXPECT_EQ(FLOPPY_1440.clusters_for(512), 1u);
    EXPECT_EQ(FLOPPY_1440.clusters_for(513), 2u);
}

struct SplitCase {
    const char* what;
    std::vector<std::uint64_t> fixed_sizes;
    std::uint64_t dat_size;
    std::uint64_t korval1_size;
};

TEST(PlanDisks, Korval1TakesTheWholeClustersDisk1HasLeft) {
    const SplitCase cases[] = {
        // 1 + 1 + 2 + 0 clusters: partial clusters count whole, empty files none.
        {"rounded up", {1, 512, 513, 0}, 2'000'000, (CLUSTERS - 4) * 512},
        {"exact clusters", {512, 1024, 0, 0}, 2'000'000, (CLUSTERS - 3) * 512},
        {"data fits on disk 1", {512, 512, 512, 512}, 10'000, 10'000},
        {"disk 1 full", {CLUSTERS * 512, 0, 0, 0}, 1'000, 0},
    };
    for (const SplitCase& c : cases) {
        std::vector<DiskFile> files;
        for (std::uint64_t size : c.fixed_sizes) files.push_back({"F", size});
        const DiskPlan plan = plan_disks(FLOPPY_1440, files, c.dat_size);
        EXPECT_EQ(plan.korval1_size, c.korval1_size) << c.what;
        EXPECT_EQ(plan.korval1_size + plan.korval2_size, c.dat_size) << c.what;
        EXPECT_LE(plan.disk1_clusters, CLUSTERS) << c.what;
    }
}

TEST(PlanDisks, Disk2MayBeFilledToItsLastCluster) {
    const std::vector<DiskFile> files{{"INSTALL.EXE", 100 * 512}};
    const std::uint64_t disk1_room = (CLUSTERS - 100) * 512;
    const DiskPlan plan = plan_disks(FLOPPY_1440, files, disk1_room + CLUSTERS * 512);
    EXPECT_EQ(plan.disk1_clusters, CLUSTERS);
    EXPECT_EQ(plan.disk2_clusters, CLUSTERS);
    EXPECT_EQ(plan.korval2_size, CLUSTERS * 512);
}

TEST(PlanDisks, RefusesADisk2ThatOverflowsByOneByte) {
    const std::vector<DiskFile> files{{"INSTALL.EXE", 100 * 512}};
    const std::uint64_t too_much = (CLUSTERS - 100) * 512 + CLUSTERS * 512 + 1;
    try {
        plan_disks(FLOPPY_1440, files, too_much);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("disk 2 overflows"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("1,457,665 bytes"), std::string::npos) << error.what();
    }
}

TEST(PlanDisks, RefusesDisk1FilesThatAloneOverflowIt) {
    const std::vector<DiskFile> files{{"INSTALL.EXE", 2000 * 512}, {"README.TXT", 1}, {"DISKCHEK.EXE", 846 * 512 + 1}};
    try {
        plan_disks(FLOPPY_1440, files, 0);
        FAIL() << "no error";
    } catch (const Error& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("disk 1 overflows"), std::string::npos) << text;
        EXPECT_NE(text.find("INSTALL.EXE (1,024,000 bytes), README.TXT (1 byte) and DISKCHEK.EXE"), std::string::npos)
            << text;
        EXPECT_NE(text.find("take 2,848 clusters"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace mkdisks
