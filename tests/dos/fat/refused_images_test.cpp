// Images other tools made that no volume may be used on: a boot sector
// that claims more than its partition or image, a partition entry past the
// image or too short for its FAT area, a FAT too small for its clusters.
// Each is refused at mount with its reason.
#include <gtest/gtest.h>

#include <functional>

#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

constexpr std::uint32_t FIRST_START = 63, SECOND_START = 20063, PART_SECTORS = 20000;

// A hard disk of two FAT16 partitions of 20,000 sectors each, at LBA 63 and
// 20,063, each formatted by mkfs.fat and holding a file.
Bytes two_partitions(const kt_test::ScratchFolder& tmp) {
    const fs::path image = tmp.path() / "hd.img";
    Bytes disk(std::size_t{SECOND_START + PART_SECTORS} * 512, 0);
    for (int i = 0; i < 2; ++i) {
        const std::size_t e = 446 + 16 * i;
        disk[e + 4] = 0x06;
        put_le(disk, e + 8, i == 0 ? FIRST_START : SECOND_START, 4);
        put_le(disk, e + 12, PART_SECTORS, 4);
    }
    disk[510] = 0x55;
    disk[511] = 0xAA;
    write_file(image, disk);
    for (std::uint32_t start : {FIRST_START, SECOND_START}) {
        const Tool made = run_tool(tool_path("mkfs.fat"), {"-F", "16", "--offset", std::to_string(start),
                                                           image.string(), std::to_string(PART_SECTORS / 2)});
        EXPECT_EQ(made.status, 0) << made.out;
        write_file(tmp.path() / "f.txt", pattern(5000, start));
        const Tool copied =
            run_tool(tool_path("mcopy"), {"-i", image.string() + "@@" + std::to_string(start * 512),
                                          (tmp.path() / "f.txt").string(), "::F.TXT"});
        EXPECT_EQ(copied.status, 0) << copied.out;
    }
    return read_bytes(image);
}

struct RefusedPartition {
    const char* name;
    std::function<void(Bytes&)> harm;
    const char* reason;  // in the mount's error
};

void PrintTo(const RefusedPartition& c, std::ostream* os) { *os << c.name; }

class RefusedPartitionImage : public ::testing::TestWithParam<RefusedPartition> {};

TEST_P(RefusedPartitionImage, IsRefusedWithItsReason) {
    if (const std::string why = lacking({"mkfs.fat", "mcopy"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    Bytes img = two_partitions(tmp);
    ASSERT_TRUE(mount_bytes(img).volume) << "the sound image mounts";
    GetParam().harm(img);
    const Mounted m = mount_bytes(img);
    EXPECT_FALSE(m.volume);
    EXPECT_NE(m.error.find(GetParam().reason), std::string::npos) << m.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPartitionImage,
    ::testing::Values(
        // The first partition's boot sector claims about 40,000 sectors: used,
        // it would overwrite the second partition's boot sector and FATs.
        RefusedPartition{"boot_sector_claims_more_than_its_partition",
                         [](Bytes& i) { put_le(i, FIRST_START * 512 + 19, 40000, 2); },
                         "claims 40000 sectors but its partition holds 20000"},
        RefusedPartition{"partition_ends_past_the_image",
                         [](Bytes& i) { i.resize(std::size_t{FIRST_START + PART_SECTORS - 100} * 512); },
                         "ends past the end of the image"},
        RefusedPartition{"partition_entry_too_short_for_its_fat_area",
                         [](Bytes& i) { put_le(i, 446 + 12, 30, 4); }, "too short for its own FAT area"},
        RefusedPartition{"partition_entry_of_no_length", [](Bytes& i) { put_le(i, 446 + 12, 0, 4); },
                         "entry is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A FAT16 volume whose FATs hold 2,558 entries for some 8,000 data
// clusters: fsck.fat refuses it, and so do we.
TEST(RefusedImage, AFatTooSmallForItsClustersIsRefusedAsFsckRefusesIt) {
    if (const std::string why = lacking({"mkfs.fat", "fsck.fat"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "small_fat.img";
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), {"-F", "16", "-s", "1", "-C", image.string(), "4200"}).status,
              0);
    Bytes img = read_bytes(image);
    put_le(img, 22, 10, 2);  // sectors per FAT: 10 sectors hold 2,560 entries
    write_file(image, img);

    const Mounted m = mount_bytes(img);
    EXPECT_FALSE(m.volume);
    EXPECT_NE(m.error.find("the FAT has room for 2558 clusters but the disk has"), std::string::npos)
        << m.error;
    const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", image.string()});
    EXPECT_NE(fsck.status, 0) << "fsck.fat takes it:\n" << fsck.out;
}

// Images mtools and mkfs.fat made that cannot be a drive are refused in
// the words of what they are: a floppy cut short (whatever partition entry
// mformat wrote into its boot sector), a FAT32 disk, a hard disk whose
// partition is FAT32.
TEST(RefusedImage, ToolImagesSayWhatTheyAre) {
    if (const std::string why = lacking({"mformat", "mkfs.fat"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "disk.img";

    ASSERT_EQ(run_tool(tool_path("mformat"), {"-C", "-i", image.string(), "-f", "1440", "::"}).status, 0);
    Bytes cut = read_bytes(image);
    cut.resize(1000 * 512);
    EXPECT_EQ(mount_bytes(cut).error,
              "the image is shorter than the disk it holds (the boot sector claims 2880 sectors, the image "
              "has 1000)");

    fs::remove(image);
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), {"-F", "32", "-C", image.string(), "70000"}).status, 0);
    const Bytes fat32 = read_bytes(image);
    EXPECT_EQ(mount_bytes(fat32).error, "a FAT32 disk, which DOS 5 cannot read");

    Bytes disk(63 * 512, 0);
    disk.insert(disk.end(), fat32.begin(), fat32.end());
    disk[446 + 4] = 0x0C;
    put_le(disk, 446 + 8, 63, 4);
    put_le(disk, 446 + 12, static_cast<std::uint32_t>(fat32.size() / 512), 4);
    disk[510] = 0x55;
    disk[511] = 0xAA;
    EXPECT_EQ(mount_bytes(disk).error, "its FAT partition is FAT32, which DOS 5 cannot read");
}

}  // namespace
}  // namespace fat_test
