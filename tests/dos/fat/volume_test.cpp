// The volume's own rules on a blank floppy of ours: listings, free space,
// every FAT copy, a full disk and directory, write protection, shared
// handles, old disks without a BPB.
#include "dos/host/fat/volume.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dos/host/fat/format.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

using dos::fat::Dir;
using dos::fat::FORMAT_1440K;
using dos::fat::format_floppy;

Mounted blank(bool writable = true) {
    return mount_bytes(format_floppy(FORMAT_1440K, "KORDISK1", 0x12345678), writable);
}

std::vector<std::string> names_of(dos::fat::Volume& v, Dir d) {
    std::vector<std::string> names;
    for (const auto& e : v.list(d).value) names.push_back(e.entry.name());
    return names;
}

TEST(Volume, ListsInSlotOrderWithLabelAndDotEntries) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    ASSERT_EQ(put(v, {}, "B.TXT", pattern(10, 1)), 0);
    ASSERT_EQ(put(v, {}, "A.TXT", pattern(10, 2)), 0);
    ASSERT_TRUE(v.make_dir(Dir{}, "SUB").ok());
    ASSERT_EQ(put(v, {}, "C", pattern(10, 3)), 0);
    ASSERT_EQ(v.remove(*v.find(Dir{}, "A.TXT").value), 0);
    ASSERT_EQ(put(v, {}, "D.TXT", pattern(10, 4)), 0);  // takes the freed slot
    EXPECT_EQ(names_of(v, Dir{}), (std::vector<std::string>{"KORDISK1", "B.TXT", "D.TXT", "SUB", "C"}));
    const auto label = v.list(Dir{}).value.front().entry;
    EXPECT_EQ(label.attributes, dos::ATTR_VOLUME_LABEL);
    EXPECT_FALSE(v.find(Dir{}, "KORDISK1").value) << "a label is no file";
    const Dir sub = v.directory(std::vector<std::string>{"SUB"}).value;
    EXPECT_EQ(names_of(v, sub), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(v.directory(std::vector<std::string>{"SUB", ".."}).value, Dir{});
    EXPECT_EQ(v.directory(std::vector<std::string>{"C"}).error, dos::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(v.find(Dir{}, "b.txt").value->entry.name(), "B.TXT") << "lookup ignores case";
}

TEST(Volume, FreeSpaceAndEveryFatCopyFollowWrites) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    EXPECT_EQ(v.free_clusters(), 2847u);
    ASSERT_EQ(put(v, {}, "BIG.BIN", pattern(100 * 512 + 1, 1)), 0);
    EXPECT_EQ(v.free_clusters(), 2847u - 101);
    const Bytes& img = m.device->bytes();
    EXPECT_EQ(std::memcmp(img.data() + 512, img.data() + 512 * 10, 9 * 512), 0) << "the FAT copies differ";
    {
        const auto f = v.open(*v.find(Dir{}, "BIG.BIN").value);
        ASSERT_EQ(v.set_size(*f, 512), 0);
    }
    EXPECT_EQ(v.free_clusters(), 2847u - 1);
    EXPECT_EQ(std::memcmp(img.data() + 512, img.data() + 512 * 10, 9 * 512), 0);
    ASSERT_EQ(v.remove(*v.find(Dir{}, "BIG.BIN").value), 0);
    EXPECT_EQ(v.free_clusters(), 2847u);
}

TEST(Volume, AFullDiskGivesAShortWriteAndAFullRootRefusesCreate) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    const auto e = v.create(Dir{}, "FILL.BIN", 0).value;
    const auto f = v.open(e);
    const Bytes lots = pattern(1500000, 1);
    const auto w = v.write(*f, 0, lots);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.value, 2847u * 512);
    EXPECT_EQ(v.free_clusters(), 0u);
    EXPECT_EQ(v.write(*f, w.value, lots).value, 0u);
    EXPECT_EQ(v.make_dir(Dir{}, "NOROOM").error, dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(slurp(v, {}, "FILL.BIN").value, Bytes(lots.begin(), lots.begin() + w.value));

    Mounted r = blank();
    for (int i = 1; i < 224; ++i) ASSERT_TRUE(r.volume->create(Dir{}, "F" + std::to_string(i), 0).ok()) << i;
    EXPECT_EQ(r.volume->create(Dir{}, "ONEMORE", 0).error, dos::ERROR_ACCESS_DENIED);
}

TEST(Volume, ASubdirectoryGrowsPastOneCluster) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    ASSERT_TRUE(v.make_dir(Dir{}, "MANY").ok());
    const Dir d = v.directory(std::vector<std::string>{"MANY"}).value;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(put(v, {"MANY"}, "N" + std::to_string(i), pattern(3, i)), 0);
    EXPECT_EQ(v.list(d).value.size(), 42u);
    EXPECT_EQ(slurp(v, {"MANY"}, "N39").value, pattern(3, 39));
}

TEST(Volume, AWriteProtectedDiskReadsButRefusesEveryWrite) {
    Mounted w = blank();
    ASSERT_EQ(put(*w.volume, {}, "KEEP.TXT", pattern(700, 1)), 0);
    Mounted m = mount_bytes(w.device->bytes(), false);
    dos::fat::Volume& v = *m.volume;
    EXPECT_EQ(slurp(v, {}, "KEEP.TXT").value, pattern(700, 1));
    const auto keep = *v.find(Dir{}, "KEEP.TXT").value;
    const auto f = v.open(keep);
    EXPECT_EQ(v.write(*f, 0, pattern(1, 1)).error, dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(v.set_size(*f, 0), dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(v.create(Dir{}, "NEW", 0).error, dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(v.make_dir(Dir{}, "NEW").error, dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(v.remove(keep), dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(v.rename(keep, Dir{}, "NEW"), dos::ERROR_WRITE_PROTECT);
    EXPECT_EQ(m.device->bytes(), w.device->bytes());
}

TEST(Volume, HandlesOntoOneFileShareItsLengthAndClusters) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    const auto e = v.create(Dir{}, "SHARED", 0).value;
    const auto a = v.open(e);
    const auto b = v.open(*v.find(Dir{}, "SHARED").value);
    ASSERT_TRUE(v.write(*a, 0, pattern(2000, 1)).ok());
    Bytes back(2000);
    EXPECT_EQ(v.read(*b, 0, back).value, 2000u);
    EXPECT_EQ(back, pattern(2000, 1));
    // A write far past the end leaves zero bytes between.
    ASSERT_TRUE(v.write(*b, 5000, pattern(4, 2)).ok());
    Bytes all(a->size);
    ASSERT_EQ(v.read(*a, 0, all).value, 5004u);
    EXPECT_EQ(Bytes(all.begin() + 2000, all.begin() + 5000), Bytes(3000, 0));
}

TEST(Volume, ADirectoryIsNeverMovedUnderItself) {
    Mounted m = blank();
    dos::fat::Volume& v = *m.volume;
    ASSERT_TRUE(v.make_dir(Dir{}, "TOP").ok());
    const Dir top = v.directory(std::vector<std::string>{"TOP"}).value;
    ASSERT_TRUE(v.make_dir(top, "LOW").ok());
    const Dir low = v.directory(std::vector<std::string>{"TOP", "LOW"}).value;
    EXPECT_EQ(v.rename(*v.find(Dir{}, "TOP").value, low, "TOP"), dos::ERROR_ACCESS_DENIED);
    EXPECT_EQ(v.rename(*v.find(top, "LOW").value, Dir{}, "TOP"), dos::ERROR_ACCESS_DENIED)
        << "the name is taken";
}

// Disks of DOS 1 have no BPB: the FAT's media byte and the image size say
// what they are.
TEST(Volume, AnOldDiskWithoutBpbIsKnownByItsMediaByte) {
    for (const auto& format : {dos::fat::FORMAT_360K, dos::fat::FORMAT_720K, dos::fat::FORMAT_1200K,
                               dos::fat::FORMAT_1440K, dos::fat::FORMAT_2880K}) {
        Mounted w = mount_bytes(format_floppy(format, "", 1));
        ASSERT_EQ(put(*w.volume, {}, "OLD.TXT", pattern(3000, 9)), 0);
        Bytes old = w.device->bytes();
        std::memset(old.data() + 3, 0, 59);
        Mounted m = mount_bytes(old);
        ASSERT_TRUE(m.volume) << m.error << " " << format.total_sectors;
        EXPECT_EQ(m.volume->geometry().total_sectors, format.total_sectors);
        EXPECT_EQ(slurp(*m.volume, {}, "OLD.TXT").value, pattern(3000, 9));
    }
}

}  // namespace
}  // namespace fat_test
