// Images made by mkfs.fat and mformat are read right, and after our writes
// fsck.fat finds nothing and mcopy reads back what we wrote.
#include <gtest/gtest.h>

#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

struct ImageKind {
    const char* name;
    std::vector<std::string> make;  // the tool, then its arguments; IMG stands for the image
    int fat_bits;
};

void PrintTo(const ImageKind& k, std::ostream* os) { *os << k.name; }

const std::vector<ImageKind> KINDS = {
    {"mkfs_160k", {"mkfs.fat", "-C", "IMG", "160"}, 12},
    {"mkfs_180k", {"mkfs.fat", "-C", "IMG", "180"}, 12},
    {"mkfs_320k", {"mkfs.fat", "-C", "IMG", "320"}, 12},
    {"mkfs_360k", {"mkfs.fat", "-C", "IMG", "360"}, 12},
    {"mkfs_720k", {"mkfs.fat", "-C", "IMG", "720"}, 12},
    {"mkfs_1200k", {"mkfs.fat", "-C", "IMG", "1200"}, 12},
    {"mkfs_1440k", {"mkfs.fat", "-C", "IMG", "1440"}, 12},
    {"mkfs_2880k", {"mkfs.fat", "-C", "IMG", "2880"}, 12},
    {"mkfs_fat16_16m", {"mkfs.fat", "-F", "16", "-C", "IMG", "16384"}, 16},
    {"mkfs_fat16_4k_clusters", {"mkfs.fat", "-F", "16", "-s", "8", "-C", "IMG", "65536"}, 16},
    {"mformat_360k", {"mformat", "-C", "-i", "IMG", "-f", "360", "::"}, 12},
    {"mformat_720k", {"mformat", "-C", "-i", "IMG", "-f", "720", "::"}, 12},
    {"mformat_1440k", {"mformat", "-C", "-i", "IMG", "-f", "1440", "-v", "KORDISK1", "::"}, 12},
    {"mformat_2880k", {"mformat", "-C", "-i", "IMG", "-f", "2880", "::"}, 12},
};

class ToolImage : public ::testing::TestWithParam<ImageKind> {
  protected:
    void SetUp() override {
        if (const std::string missing = kt_test::missing_tools({"mkfs.fat", "fsck.fat", "mcopy", "mformat"});
            !missing.empty()) {
            GTEST_SKIP() << missing << ": dosfstools and mtools";
        }
        image_ = tmp_.path() / "disk.img";
        std::vector<std::string> args(GetParam().make.begin() + 1, GetParam().make.end());
        for (std::string& a : args) {
            if (a == "IMG") a = image_.string();
        }
        const Tool made = run_tool(GetParam().make[0], args);
        ASSERT_EQ(made.status, 0) << made.out;
    }

    void mcopy_in(const std::string& host_name, const std::string& dos_path, const Bytes& bytes) {
        write_file(tmp_.path() / host_name, bytes);
        const Tool t = run_tool("mcopy",
                                {"-i", image_.string(), (tmp_.path() / host_name).string(), "::" + dos_path});
        ASSERT_EQ(t.status, 0) << t.out;
    }

    Bytes mcopy_out(const std::string& dos_path) {
        const fs::path out = tmp_.path() / "out.bin";
        fs::remove(out);
        const Tool t =
            run_tool("mcopy", {"-n", "-i", image_.string(), "::" + dos_path, out.string()});
        EXPECT_EQ(t.status, 0) << dos_path << ": " << t.out;
        return read_bytes(out);
    }

    void expect_fsck_clean() {
        const Tool t = run_tool("fsck.fat", {"-n", image_.string()});
        EXPECT_EQ(t.status, 0) << t.out;
    }

    kt_test::ScratchFolder tmp_;
    fs::path image_;
};

TEST_P(ToolImage, ReadsTheirFilesAndTheyReadOurs) {
    const Bytes small = pattern(100, 1);
    const Bytes big = pattern(70000, 2);
    const Bytes deep = pattern(9000, 3);
    mcopy_in("small.txt", "SMALL.TXT", small);
    mcopy_in("big.bin", "BIG.BIN", big);
    ASSERT_EQ(run_tool("mmd", {"-i", image_.string(), "::SUB"}).status, 0);
    mcopy_in("deep.dat", "SUB/DEEP.DAT", deep);

    Mounted m = mount_bytes(read_bytes(image_));
    ASSERT_TRUE(m.volume) << m.error;
    dos::fat::Volume& v = *m.volume;
    EXPECT_EQ(v.geometry().fat_bits, GetParam().fat_bits);
    EXPECT_EQ(slurp(v, {}, "SMALL.TXT").value, small);
    EXPECT_EQ(slurp(v, {}, "BIG.BIN").value, big);
    EXPECT_EQ(slurp(v, {"SUB"}, "DEEP.DAT").value, deep);
    const std::uint32_t free_before = v.free_clusters();

    // Our writes: new files in pieces, a new directory, a rename, a move,
    // a delete, a cut, a write past the end.
    const Bytes fresh = pattern(50001, 4);
    const Bytes inner = pattern(1234, 5);
    ASSERT_EQ(put(v, {}, "NEW.BIN", fresh, 777), 0);
    ASSERT_TRUE(v.make_dir(dos::fat::Dir{}, "NEWDIR").ok());
    ASSERT_EQ(put(v, {"NEWDIR"}, "INNER.TXT", inner), 0);
    const auto small_entry = v.find(dos::fat::Dir{}, "SMALL.TXT").value;
    ASSERT_EQ(v.rename(*small_entry, dos::fat::Dir{}, "RENAMED.TXT"), 0);
    const auto sub = v.directory(std::vector<std::string>{"SUB"}).value;
    const auto newdir = v.directory(std::vector<std::string>{"NEWDIR"}).value;
    ASSERT_EQ(v.rename(*v.find(dos::fat::Dir{}, "NEWDIR").value, sub, "MOVED"), 0);
    ASSERT_EQ(v.remove(*v.find(dos::fat::Dir{}, "BIG.BIN").value), 0);
    {
        const auto f = v.open(*v.find(sub, "DEEP.DAT").value);
        ASSERT_EQ(v.set_size(*f, 4500), 0);
        const Bytes tail = pattern(10, 6);
        ASSERT_TRUE(v.write(*f, 6000, tail).ok());
    }
    Bytes deep_now(deep.begin(), deep.begin() + 4500);
    deep_now.resize(6000, 0);
    const Bytes tail = pattern(10, 6);
    deep_now.insert(deep_now.end(), tail.begin(), tail.end());
    EXPECT_NE(v.free_clusters(), free_before);
    (void)newdir;

    write_file(image_, m.device->bytes());
    expect_fsck_clean();
    EXPECT_EQ(mcopy_out("NEW.BIN"), fresh);
    EXPECT_EQ(mcopy_out("RENAMED.TXT"), small);
    EXPECT_EQ(mcopy_out("SUB/MOVED/INNER.TXT"), inner);
    EXPECT_EQ(mcopy_out("SUB/DEEP.DAT"), deep_now);
    const Tool listing = run_tool("mdir", {"-b", "-i", image_.string(), "::"});
    EXPECT_EQ(listing.out.find("BIG"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("SMALL"), std::string::npos) << listing.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToolImage, ::testing::ValuesIn(KINDS),
                         [](const auto& info) { return std::string(info.param.name); });

// A hard-disk image: an MBR whose second entry is the FAT16 partition (the
// first is of another kind), made by mkfs.fat at an offset.
TEST(HardDiskImage, TheFirstFatPartitionIsTheDrive) {
    if (const std::string missing = kt_test::missing_tools({"mkfs.fat", "fsck.fat", "mcopy"}); !missing.empty())
        GTEST_SKIP() << missing << ": dosfstools and mtools";
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "hd.img";
    constexpr std::uint32_t START = 2048, SECTORS = 40960;
    Bytes disk(std::size_t{START + SECTORS} * 512, 0);
    auto entry = [&](int i, std::uint8_t type, std::uint32_t start, std::uint32_t count) {
        std::uint8_t* p = &disk[446 + 16 * i];
        p[4] = type;
        for (int b = 0; b < 4; ++b) {
            p[8 + b] = static_cast<std::uint8_t>(start >> (8 * b));
            p[12 + b] = static_cast<std::uint8_t>(count >> (8 * b));
        }
    };
    entry(0, 0x83, 1, 100);  // not FAT
    entry(1, 0x06, START, SECTORS);
    disk[510] = 0x55;
    disk[511] = 0xAA;
    write_file(image, disk);
    ASSERT_EQ(run_tool("mkfs.fat", {"-F", "16", "--offset", std::to_string(START), image.string(),
                                               std::to_string(SECTORS / 2)})
                  .status,
              0);
    const std::string target = image.string() + "@@" + std::to_string(START * 512);
    const Bytes game = pattern(300000, 7);
    write_file(tmp.path() / "game.bin", game);
    ASSERT_EQ(
        run_tool("mcopy", {"-i", target, (tmp.path() / "game.bin").string(), "::GAME.BIN"}).status,
        0);

    Mounted m = mount_bytes(read_bytes(image));
    ASSERT_TRUE(m.volume) << m.error;
    EXPECT_EQ(m.volume->geometry().fat_bits, 16);
    EXPECT_EQ(m.volume->geometry().volume_offset, START * 512u);
    EXPECT_EQ(slurp(*m.volume, {}, "GAME.BIN").value, game);
    const Bytes more = pattern(123456, 8);
    ASSERT_EQ(put(*m.volume, {}, "MORE.BIN", more, 65535), 0);

    // fsck.fat takes no offset: it checks the partition cut out.
    const Bytes& after = m.device->bytes();
    EXPECT_TRUE(std::equal(disk.begin(), disk.begin() + 512, after.begin())) << "the MBR was written";
    write_file(tmp.path() / "part.img", Bytes(after.begin() + START * 512, after.end()));
    const Tool fsck = run_tool("fsck.fat", {"-n", (tmp.path() / "part.img").string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    write_file(image, after);
    ASSERT_EQ(run_tool("mcopy", {"-n", "-i", target, "::MORE.BIN", (tmp.path() / "more").string()})
                  .status,
              0);
    EXPECT_EQ(read_bytes(tmp.path() / "more"), more);
}

}  // namespace
}  // namespace fat_test
