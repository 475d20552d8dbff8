// HostMachine on image drives: what only an image has (a volume label, a
// write-protected disk, free space from the FAT, a damaged chain) and what
// must never leave it (names above the root, long names).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>

#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_start.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/machine_files.h"

namespace dos {
namespace {

using kt_test::read_all;
using testing::ScratchFolder;

// A 1.44 MB image labelled KORDISK1 with A.TXT ("alpha", one cluster) and
// SUB\B.TXT.
std::string sample_image() {
    auto device = std::make_unique<fat::MemoryDevice>(fat::format_floppy(fat::FORMAT_1440K, "KORDISK1", 5));
    const fat::MemoryDevice& bytes = *device;
    auto v = fat::Volume::mount(std::move(device)).volume;
    const std::string alpha = "alpha";
    v->write(*v->open(v->create(fat::Dir{}, "A.TXT", 0).value), 0,
             std::span(reinterpret_cast<const std::uint8_t*>(alpha.data()), alpha.size()));
    const auto sub = v->make_dir(fat::Dir{}, "SUB").value;
    v->create(fat::Dir{sub.entry.first_cluster}, "B.TXT", 0);
    return std::string(bytes.bytes().begin(), bytes.bytes().end());
}

class HostImageDrive : public ::testing::Test {
  protected:
    HostImageDrive() { testing::write_file(image(), sample_image()); }
    std::filesystem::path image() const { return temp / "disk.img"; }
    std::unique_ptr<HostMachine> machine() {
        return std::make_unique<HostMachine>(DriveMap{{'C', image()}}, temp.path(), temp / "prog");
    }
    ScratchFolder temp;
};


TEST_F(HostImageDrive, NamesAboveTheRootAndLongNamesStayInside) {
    testing::write_file(temp / "SECRET.TXT", "host");
    const std::unique_ptr<HostMachine> m = machine();
    EXPECT_EQ(read_all(*m, "C:\\..\\SECRET.TXT"), "error 3");
    EXPECT_EQ(read_all(*m, "C:\\SUB\\..\\..\\SECRET.TXT"), "error 3");
    EXPECT_FALSE(m->create("C:\\..\\NEW.TXT", 0).ok());
    EXPECT_FALSE(m->make_dir("C:\\SUB\\..\\..\\NEWDIR").ok());
    const Result h = m->create("C:\\SUB\\AVERYLONGNAME.TEXT", 0);
    ASSERT_TRUE(h.ok());
    m->close(h.value);
    FindData dta{};
    ASSERT_TRUE(m->find_first("C:\\SUB\\AVERY*.*", 0, dta).ok());
    EXPECT_STREQ(dta.name, "AVERYLON.TEX");
    EXPECT_EQ(testing::read_file(temp / "SECRET.TXT"), "host");
    EXPECT_FALSE(std::filesystem::exists(temp / "NEW.TXT"));
    EXPECT_FALSE(std::filesystem::exists(temp / "NEWDIR"));
    EXPECT_EQ(std::filesystem::file_size(image()), 1474560u);
}

TEST_F(HostImageDrive, TheVolumeLabelComesOnlyWithItsBit) {
    const std::unique_ptr<HostMachine> m = machine();
    FindData dta{};
    ASSERT_TRUE(m->find_first("C:\\*.*", ATTR_VOLUME_LABEL, dta).ok());
    EXPECT_STREQ(dta.name, "KORDISK1");
    EXPECT_EQ(dta.attributes, ATTR_VOLUME_LABEL);
    EXPECT_FALSE(m->find_next(dta).ok()) << "a mask of the label bit alone gives the label only";
    ASSERT_TRUE(m->find_first("C:\\*.*", 0x16, dta).ok());
    EXPECT_STREQ(dta.name, "A.TXT");
}

TEST_F(HostImageDrive, FreeSpaceIsTheFats) {
    const std::unique_ptr<HostMachine> m = machine();
    const FreeSpace s = m->free_space(3);
    // A.TXT and SUB take a cluster each.
    EXPECT_EQ(s.sectors_per_cluster, 1);
    EXPECT_EQ(s.bytes_per_sector, 512);
    EXPECT_EQ(s.total_clusters, 2847);
    EXPECT_EQ(s.free_clusters, 2845);
}

// DOS answers Fail for the user at its "Abort, Retry, Fail?": error 83.
TEST_F(HostImageDrive, AnImageWeMayNotWriteIsWriteProtected) {
    ::chmod(image().c_str(), 0444);
    const std::string before = testing::read_file(image());
    const std::unique_ptr<HostMachine> m = machine();
    EXPECT_EQ(read_all(*m, "C:\\A.TXT"), "alpha");
    const Result h = m->open("C:\\A.TXT", OPEN_READ_WRITE);
    ASSERT_TRUE(h.ok()) << "opens succeed on a write-protected disk";
    const std::uint8_t byte = 'x';
    EXPECT_EQ(m->write(h.value, std::span(&byte, 1)).value, 83);
    EXPECT_TRUE(m->write(h.value, std::span(&byte, 1)).carry);
    m->close(h.value);
    EXPECT_EQ(m->create("C:\\NEW.TXT", 0).value, 83);
    EXPECT_EQ(m->make_dir("C:\\NEWDIR").value, 83);
    EXPECT_EQ(m->delete_file("C:\\A.TXT").value, 83);
    EXPECT_EQ(testing::read_file(image()), before);
}

// Letters on one image share one volume: both read and write, each sees
// what the other wrote, and a file open through one is not cut through the
// other.
TEST_F(HostImageDrive, OneImageOnTwoLettersReadsAndWritesThroughBoth) {
    HostMachine m(DriveMap{{'A', image()}, {'C', image()}}, temp.path(), temp / "prog");
    ASSERT_TRUE(m.make_dir("C:\\KORVAL").ok());
    const Result a = m.create("A:\\KORVAL\\NEW.TXT", 0);
    ASSERT_TRUE(a.ok());
    const std::string text = "from A";
    ASSERT_EQ(
        m.write(a.value, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())).value,
        text.size());
    EXPECT_EQ(read_all(m, "C:\\KORVAL\\NEW.TXT"), text);
    EXPECT_EQ(m.create("C:\\KORVAL\\NEW.TXT", 0).value, ERROR_ACCESS_DENIED) << "open through A:";
    m.close(a.value);
    const Result c = m.create("C:\\OTHER.TXT", 0);
    ASSERT_TRUE(c.ok());
    m.close(c.value);
    FindData dta{};
    EXPECT_TRUE(m.find_first("A:\\OTHER.TXT", 0, dta).ok());
    EXPECT_EQ(read_all(m, "A:\\A.TXT"), "alpha");
}

// Standard error of the test process while body runs.
std::string standard_error_of(const std::function<void()>& body) {
    ScratchFolder temp;
    const int saved = ::dup(2);
    const int file = ::open((temp / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
    body();
    ::dup2(saved, 2);
    ::close(saved);
    return testing::read_file(temp / "err");
}

// Only another program writing the image makes it write-protected, and the
// user is told why, once, when a write is refused for it.
TEST_F(HostImageDrive, AnImageAnotherProgramWritesIsWriteProtectedAndSaysSoOnce) {
    const int other = ::open(image().c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const std::string err = standard_error_of([&] {
        const std::unique_ptr<HostMachine> m = machine();
        EXPECT_EQ(read_all(*m, "C:\\A.TXT"), "alpha");
        EXPECT_EQ(m->make_dir("C:\\KORVAL").value, 83);
        EXPECT_EQ(m->create("C:\\NEW.TXT", 0).value, 83);
    });
    ::close(other);
    EXPECT_EQ(err, "Drive C: disk.img is write-protected: another program writes it\n");
    EXPECT_EQ(standard_error_of([&] { EXPECT_TRUE(machine()->make_dir("C:\\KORVAL").ok()); }), "");
}

TEST_F(HostImageDrive, ABrokenChainIsAReadErrorDuringTheRun) {
    std::string bytes = sample_image();
    // A.TXT's cluster 2 points at itself: a loop.
    bytes[512 + 3] = 0x02;
    bytes[512 + 4] = static_cast<char>((bytes[512 + 4] & 0xF0));
    std::memcpy(&bytes[512 * 10 + 3], &bytes[512 + 3], 2);
    testing::write_file(image(), bytes);
    const std::unique_ptr<HostMachine> m = machine();
    EXPECT_EQ(read_all(*m, "C:\\A.TXT"), "read error 83");
}

using testing::Start;
using testing::start_with;

void put_le32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A hard disk whose first partition (LBA 63, 1,440 sectors) holds a boot
// sector claiming 2,880, and whose second partition follows directly: an
// install onto C: would overwrite the second. It is refused at start, and
// the image is left as it was.
TEST(HostImageDriveMap, ABootSectorClaimingMoreThanItsPartitionStopsTheStart) {
    ScratchFolder temp;
    const std::string floppy = sample_image();
    std::string disk(512 * 63, '\0');
    disk += floppy.substr(0, 1440 * 512);
    disk += floppy;
    for (int i = 0; i < 2; ++i) {
        disk[446 + 16 * i + 4] = 0x01;
        put_le32(disk, 446 + 16 * i + 8, i == 0 ? 63 : 63 + 1440);
        put_le32(disk, 446 + 16 * i + 12, i == 0 ? 1440 : 2880);
    }
    disk[510] = 0x55;
    disk[511] = static_cast<char>(0xAA);
    testing::write_file(temp / "hd.img", disk);

    const Start s = start_with("C=hd.img", temp.path());
    EXPECT_TRUE(s.end.exited);
    EXPECT_EQ(s.end.code, 64);
    EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << s.err;
    EXPECT_NE(s.err.find("claims 2880 sectors but its partition holds 1440"), std::string::npos) << s.err;
    EXPECT_TRUE(testing::read_file(temp / "hd.img") == disk);
}

TEST(HostImageDriveMap, AFileThatIsNoFatDiskIsRefusedWithItsReason) {
    ScratchFolder temp;
    testing::write_file(temp / "cut.img", sample_image().substr(0, 100000));
    const DriveMapResult cut = parse_drive_map("A=cut.img", temp.path());
    EXPECT_FALSE(cut.map);
    EXPECT_NE(cut.error.find("shorter than the disk"), std::string::npos) << cut.error;
    testing::write_file(temp / "ok.img", sample_image());
    std::filesystem::create_directories(temp / "folder");
    const DriveMapResult list = parse_drive_map("A=ok.img,folder;C=folder", temp.path());
    ASSERT_TRUE(list.map) << list.error;
    EXPECT_EQ(list.map->front().disks.size(), 2u);
    EXPECT_FALSE(parse_drive_map("A=ok.img,,folder", temp.path()).map);
    // A list ending in a comma is refused at start as the others are, not
    // taken and found short of a disk later.
    const Start trailing = start_with("A=ok.img,", temp.path());
    EXPECT_EQ(trailing.end.code, 64);
    EXPECT_NE(trailing.err.find("an empty path in its list of disks"), std::string::npos) << trailing.err;
}

}  // namespace
}  // namespace dos
