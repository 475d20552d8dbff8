// Damaged images: refused at mount when they cannot be a FAT disk at all,
// otherwise a broken chain is a fault on that file alone, never a hang or
// a write into another file.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

using dos::fat::Dir;

constexpr std::size_t FAT1 = 512, FAT2 = 512 * 10, ROOT = 512 * 19;

// FAT12 entry c of both copies.
void set_fat(Bytes& img, std::uint32_t c, std::uint32_t value) {
    for (std::size_t base : {FAT1, FAT2}) {
        std::uint8_t* p = &img[base + c + c / 2];
        if (c & 1) {
            p[0] = static_cast<std::uint8_t>((p[0] & 0x0F) | (value << 4));
            p[1] = static_cast<std::uint8_t>(value >> 4);
        } else {
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
        }
    }
}

// A.BIN in clusters 2-4, B.BIN in 5-7, SUB in 8 holding C.TXT in 9; root
// slots: label, A, B, SUB.
Bytes sample() {
    Mounted m = mount_bytes(dos::fat::format_floppy(dos::fat::FORMAT_1440K, "DAMAGED", 1));
    EXPECT_EQ(put(*m.volume, {}, "A.BIN", pattern(1536, 1)), 0);
    EXPECT_EQ(put(*m.volume, {}, "B.BIN", pattern(1536, 2)), 0);
    EXPECT_TRUE(m.volume->make_dir(Dir{}, "SUB").ok());
    EXPECT_EQ(put(*m.volume, {"SUB"}, "C.TXT", pattern(100, 3)), 0);
    return m.device->bytes();
}

struct Unmountable {
    const char* name;
    std::function<void(Bytes&)> harm;
};

void PrintTo(const Unmountable& c, std::ostream* os) { *os << c.name; }

class UnmountableImage : public ::testing::TestWithParam<Unmountable> {};

TEST_P(UnmountableImage, IsOneClearError) {
    Bytes img = sample();
    GetParam().harm(img);
    const Mounted m = mount_bytes(img);
    EXPECT_FALSE(m.volume);
    EXPECT_FALSE(m.error.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmountableImage,
                         ::testing::Values(Unmountable{"empty", [](Bytes& i) { i.clear(); }},
                                           Unmountable{"shorter_than_a_sector",
                                                       [](Bytes& i) { i.resize(300); }},
                                           Unmountable{"cut_short", [](Bytes& i) { i.resize(1000 * 512); }},
                                           Unmountable{"bad_sector_size_and_no_media_byte",
                                                       [](Bytes& i) {
                                                           i[11] = 100;
                                                           i[FAT1] = 0;
                                                       }},
                                           Unmountable{"no_root_directory",
                                                       [](Bytes& i) {
                                                           i[17] = i[18] = 0;
                                                           i[FAT1 + 1] = 0;
                                                       }},
                                           // A bad BPB alone is read as a disk of DOS 1 when the FAT's
                                           // media byte and the size fit one: these lose it too.
                                           Unmountable{"odd_cluster_size",
                                                       [](Bytes& i) {
                                                           i[13] = 3;
                                                           i[FAT1] = 0;
                                                       }},
                                           Unmountable{"fat32_style_bpb",
                                                       [](Bytes& i) {
                                                           i[22] = i[23] = 0;
                                                           i[FAT1] = 0;
                                                       }},
                                           Unmountable{"mbr_partition_outside",
                                                       [](Bytes& i) {
                                                           std::fill(i.begin(), i.begin() + 512, 0);
                                                           i[446 + 4] = 0x06;
                                                           i[446 + 10] = 0x7F;  // starts far past the end
                                                           i[510] = 0x55;
                                                           i[511] = 0xAA;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenChain {
    const char* name;
    std::function<void(Bytes&)> harm;
    std::vector<std::string> faulty;  // files whose reads fault; the others read right
};

void PrintTo(const BrokenChain& c, std::ostream* os) { *os << c.name; }

class BrokenChainImage : public ::testing::TestWithParam<BrokenChain> {};

TEST_P(BrokenChainImage, FaultsThatFileAndSparesTheOthers) {
    Bytes img = sample();
    GetParam().harm(img);
    Mounted m = mount_bytes(img);
    ASSERT_TRUE(m.volume) << m.error;
    dos::fat::Volume& v = *m.volume;
    const std::vector<std::pair<std::string, Bytes>> files = {{"A.BIN", pattern(1536, 1)},
                                                              {"B.BIN", pattern(1536, 2)}};
    const auto& faulty = GetParam().faulty;
    for (const auto& [name, bytes] : files) {
        const bool bad = std::find(faulty.begin(), faulty.end(), name) != faulty.end();
        const auto got = slurp(v, {}, name);
        if (bad) {
            EXPECT_EQ(got.error, dos::ERROR_READ_FAULT) << name;
            const auto f = v.open(*v.find(Dir{}, name).value);
            EXPECT_EQ(v.write(*f, 0, pattern(10, 9)).error, dos::ERROR_WRITE_FAULT) << name;
        } else {
            EXPECT_EQ(got.value, bytes) << name;
        }
    }
    // Deleting the damaged files and filling the disk never writes into a
    // sound file.
    for (const std::string& name : faulty) EXPECT_EQ(v.remove(*v.find(Dir{}, name).value), 0) << name;
    const auto fill = v.create(Dir{}, "FILL", 0).value;
    (void)v.write(*v.open(fill), 0, Bytes(1474560, 0xEE));
    for (const auto& [name, bytes] : files) {
        if (std::find(faulty.begin(), faulty.end(), name) == faulty.end()) {
            EXPECT_EQ(slurp(v, {}, name).value, bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenChainImage,
    ::testing::Values(BrokenChain{"loops_back", [](Bytes& i) { set_fat(i, 4, 2); }, {"A.BIN"}},
                      BrokenChain{"loops_on_itself", [](Bytes& i) { set_fat(i, 3, 3); }, {"A.BIN"}},
                      BrokenChain{"leaves_the_disk", [](Bytes& i) { set_fat(i, 3, 0xF00); }, {"A.BIN"}},
                      BrokenChain{"runs_into_a_free_cluster", [](Bytes& i) { set_fat(i, 3, 0); }, {"A.BIN"}},
                      BrokenChain{
                          "runs_into_a_bad_cluster", [](Bytes& i) { set_fat(i, 6, 0xFF7); }, {"B.BIN"}},
                      BrokenChain{"longer_size_than_chain",
                                  [](Bytes& i) { i[ROOT + 32 + 29] = 0x40; },  // A.BIN: 16 KiB more
                                  {"A.BIN"}},
                      BrokenChain{"crosses_another", [](Bytes& i) { set_fat(i, 6, 3); }, {"A.BIN", "B.BIN"}},
                      BrokenChain{"starts_inside_another",
                                  [](Bytes& i) { i[ROOT + 64 + 26] = 3; },  // B.BIN starts at cluster 3
                                  {"A.BIN", "B.BIN"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedDirectory, ALoopingOrSelfHoldingDirectoryEnds) {
    Bytes looped = sample();
    set_fat(looped, 8, 8);
    Mounted m = mount_bytes(looped);
    ASSERT_TRUE(m.volume);
    const Dir sub = m.volume->directory(std::vector<std::string>{"SUB"}).value;
    EXPECT_EQ(m.volume->list(sub).error, dos::ERROR_READ_FAULT);
    EXPECT_EQ(m.volume->create(sub, "X", 0).error, dos::ERROR_READ_FAULT);

    // SUB holds an entry SELF that is SUB again: its cluster is taken
    // twice, so SUB is damaged as a whole: it cannot be listed, its files
    // cannot be read, and a path through it ends. The rest of the disk is
    // sound.
    Bytes self = sample();
    const std::size_t sub_cluster = 512 * (33 + 8 - 2);
    std::copy(self.begin() + sub_cluster, self.begin() + sub_cluster + 32, self.begin() + sub_cluster + 96);
    std::copy_n("SELF       ", 11, self.begin() + sub_cluster + 96);
    Mounted s = mount_bytes(self);
    ASSERT_TRUE(s.volume);
    std::vector<std::string> deep = {"SUB"};
    for (int i = 0; i < 30; ++i) deep.push_back("SELF");
    EXPECT_EQ(s.volume->directory(deep).error, dos::ERROR_READ_FAULT);
    const Dir self_sub = s.volume->directory(std::vector<std::string>{"SUB"}).value;
    EXPECT_EQ(s.volume->list(self_sub).error, dos::ERROR_READ_FAULT);
    EXPECT_EQ(slurp(*s.volume, {"SUB"}, "C.TXT").error, dos::ERROR_READ_FAULT);
    EXPECT_EQ(s.volume->list(Dir{}).value.size(), 4u);
    EXPECT_EQ(slurp(*s.volume, {}, "A.BIN").value, pattern(1536, 1));
}

// SUB holds ROOTLNK, a directory entry whose start cluster is 0: fsck.fat
// says it points to the root. Followed, it would lead round the root for
// ever; it cannot be read, while SUB and the rest of the disk stay sound.
TEST(DamagedDirectory, AnEntryLeadingBackToTheRootCannotBeRead) {
    Bytes img = sample();
    const std::size_t sub_cluster = 512 * (33 + 8 - 2);
    std::array<std::uint8_t, 32> entry{};
    std::copy_n("ROOTLNK    ", 11, entry.begin());
    entry[11] = dos::ATTR_DIRECTORY;
    std::copy(entry.begin(), entry.end(), img.begin() + sub_cluster + 96);
    if (have("fsck.fat")) {
        kt_test::ScratchFolder tmp;
        write_file(tmp.path() / "root_link.img", img);
        const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", (tmp.path() / "root_link.img").string()});
        EXPECT_NE(fsck.out.find("Start does point to root directory"), std::string::npos) << fsck.out;
    }
    Mounted m = mount_bytes(img);
    ASSERT_TRUE(m.volume);
    EXPECT_EQ(m.volume->directory(std::vector<std::string>{"SUB", "ROOTLNK"}).error, dos::ERROR_READ_FAULT);
    EXPECT_EQ(m.volume->directory(std::vector<std::string>{"SUB", "ROOTLNK", "SUB"}).error,
              dos::ERROR_READ_FAULT);
    const Dir sub = m.volume->directory(std::vector<std::string>{"SUB"}).value;
    EXPECT_EQ(m.volume->list(sub).value.size(), 4u);
    EXPECT_EQ(slurp(*m.volume, {"SUB"}, "C.TXT").value, pattern(100, 3));
}

}  // namespace
}  // namespace fat_test
