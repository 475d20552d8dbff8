// The classic faults of a FAT writer, one row each, run on fresh mkfs.fat
// FAT12 and FAT16 images. After every create, write, truncate, delete,
// rename and mkdir every FAT copy must be the same and the free count the
// FAT's own; at the end fsck.fat -n finds nothing to change and mcopy reads
// back every file as written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

using dos::fat::Dir;
using dos::fat::Volume;

// A volume over a tool-made image, judged after every change.
class Scene {
  public:
    Scene(Mounted m) : m_(std::move(m)), v(*m_.volume) {}

    const dos::fat::Geometry& g() const { return v.geometry(); }
    const Bytes& image() const { return m_.device->bytes(); }

    // Every FAT copy is the first, and the free count is the FAT's.
    void judge(const std::string& after) {
        const std::size_t fat_bytes = std::size_t{g().sectors_per_fat} * g().bytes_per_sector;
        const std::uint8_t* first = image().data() + g().fat_offset(0);
        for (std::uint32_t copy = 1; copy < g().fat_count; ++copy) {
            EXPECT_EQ(std::memcmp(first, image().data() + g().fat_offset(copy), fat_bytes), 0)
                << "FAT copy " << copy << " differs after " << after;
        }
        std::uint32_t free = 0;
        for (std::uint32_t c = 2; c < g().cluster_count + 2; ++c) {
            std::uint32_t value;
            if (g().fat_bits == 16) {
                value = first[2 * c] | (first[2 * c + 1] << 8);
            } else {
                const std::uint32_t pair = first[c + c / 2] | (first[c + c / 2 + 1] << 8);
                value = (c & 1) != 0 ? pair >> 4 : pair & 0xFFF;
            }
            free += value == 0 ? 1 : 0;
        }
        EXPECT_EQ(v.free_clusters(), free) << "after " << after;
    }

    Dir dir(const std::vector<std::string>& names) { return v.directory(names).value; }

    dos::fat::Entry create(Dir d, const std::string& name) {
        const auto e = v.create(d, name, 0);
        EXPECT_TRUE(e.ok()) << name;
        judge("create " + name);
        return e.value;
    }

    // A file written in pieces of step bytes; mcopy must read it back.
    void file(const std::string& path, const Bytes& bytes, std::size_t step = 4000) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t sep = std::min(path.find('/', at), path.size());
            parts.push_back(path.substr(at, sep - at));
            at = sep + 1;
        }
        const std::string name = parts.back();
        parts.pop_back();
        const auto f = v.open(create(dir(parts), name));
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            const std::size_t n = std::min(step, bytes.size() - at);
            const auto w = v.write(*f, static_cast<std::uint32_t>(at), std::span(bytes).subspan(at, n));
            EXPECT_TRUE(w.ok() && w.value == n) << path;
            judge("write " + path);
        }
        expected[path] = bytes;
    }

    void truncate(const std::string& path, std::uint32_t size) {
        const auto f = v.open(*v.find(Dir{}, path).value);
        EXPECT_EQ(v.set_size(*f, size), 0) << path;
        judge("truncate " + path);
        expected[path].resize(size);
    }

    void remove(Dir d, const std::string& name, const std::string& path) {
        const auto e = v.find(d, name).value;
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(v.remove(*e), 0) << name;
        judge("delete " + name);
        expected.erase(path);
    }

    void mkdir(Dir d, const std::string& name) {
        EXPECT_TRUE(v.make_dir(d, name).ok()) << name;
        judge("mkdir " + name);
    }

    void rename(Dir from, const std::string& name, Dir to, const std::string& new_name) {
        EXPECT_EQ(v.rename(*v.find(from, name).value, to, new_name), 0) << name;
        judge("rename " + name);
    }

    std::uint32_t cluster_bytes() const { return g().cluster_bytes(); }

    std::map<std::string, Bytes> expected;  // DOS path with '/': content

  private:
    Mounted m_;

  public:
    Volume& v;
};

struct WriteCase {
    const char* name;
    std::function<void(Scene&)> run;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// The raw 32 bytes of a directory slot.
Bytes slot_bytes(const Scene& s, std::uint64_t slot) {
    return Bytes(s.image().begin() + static_cast<std::ptrdiff_t>(slot),
                 s.image().begin() + static_cast<std::ptrdiff_t>(slot + 32));
}

const std::vector<WriteCase> CASES = {
    // A chain is exactly ceil(size / cluster) long; an empty file has
    // cluster 0, and deleting it neither fails nor loops.
    {"file_sizes",
     [](Scene& s) {
         const std::uint32_t c = s.cluster_bytes();
         s.file("EMPTY", {});
         EXPECT_EQ(s.v.find(Dir{}, "EMPTY").value->entry.first_cluster, 0u);
         s.file("ONE", pattern(c, 1));
         s.file("THREE", pattern(3 * c, 2), c);
         s.file("THREE_M1", pattern(3 * c - 1, 3));
         s.file("THREE_P1", pattern(3 * c + 1, 4), 1);
         s.file("ODD", pattern(7777, 5), 333);
         s.remove(Dir{}, "EMPTY", "EMPTY");
         s.file("EMPTY2", {});
         s.truncate("THREE", 2 * c);
         s.truncate("ONE", 0);
         s.truncate("THREE_P1", 3 * c);
     }},
    // FAT12 entries 341 and 682 lie across FAT sector boundaries; a chain
    // through them is cut there and grown again.
    {"entries_across_fat_sectors",
     [](Scene& s) {
         const std::uint32_t c = s.cluster_bytes();
         s.file("LONG.BIN", pattern(700 * c, 6), 60000);
         s.truncate("LONG.BIN", 340 * c);  // the last cluster is 341, even
         s.truncate("LONG.BIN", 339 * c);  // 340
         const auto f = s.v.open(*s.v.find(Dir{}, "LONG.BIN").value);
         const Bytes more = pattern(400 * c, 7);
         ASSERT_TRUE(s.v.write(*f, 339 * c, more).ok());
         s.judge("write LONG.BIN");
         Bytes& all = s.expected["LONG.BIN"];
         all.insert(all.end(), more.begin(), more.end());
     }},
    // Free space made by deleting every second file first: the chains of
    // later files run through the holes, odd and even entries mixed.
    {"fragmented_chains",
     [](Scene& s) {
         const std::uint32_t c = s.cluster_bytes();
         for (int i = 0; i < 24; ++i) s.file("F" + std::to_string(i), pattern((1 + i % 3) * c - i, 10 + i));
         for (int i = 0; i < 24; i += 2) s.remove(Dir{}, "F" + std::to_string(i), "F" + std::to_string(i));
         s.file("SPREAD.BIN", pattern(40 * c + 17, 40), 2 * c + 3);
         s.truncate("SPREAD.BIN", 9 * c + 1);
         s.file("AFTER.BIN", pattern(5 * c, 41));
     }},
    // A name starting with E5h is stored as 05h and listed as E5h; it
    // neither vanishes nor shows as deleted, nor is its slot taken.
    {"name_starting_with_e5",
     [](Scene& s) {
         const std::string name = "\xE5SIGMA.TXT";
         s.file("FIRST.TXT", pattern(10, 50));
         const auto e = s.create(Dir{}, name);
         ASSERT_EQ(s.v.write(*s.v.open(e), 0, pattern(100, 51)).value, 100u);
         s.judge("write " + name);
         EXPECT_EQ(slot_bytes(s, e.slot)[0], 0x05);
         s.file("NEXT.TXT", pattern(10, 52));
         const auto listed = s.v.list(Dir{}).value;
         ASSERT_EQ(listed.size(), 3u);
         EXPECT_EQ(listed[1].entry.name(), name);
         EXPECT_EQ(slurp(s.v, {}, name).value, pattern(100, 51));
         s.rename(Dir{}, name, Dir{}, "\xE5OTHER.TXT");
         EXPECT_TRUE(s.v.find(Dir{}, "\xE5OTHER.TXT").value);
     }},
    // A new directory's cluster is zeroed over whatever the data area held,
    // with "." and ".." right; a directory grows past one cluster, zeroed too.
    {"directories",
     [](Scene& s) {
         s.mkdir(Dir{}, "TOP");
         const Dir top = s.dir({"TOP"});
         s.mkdir(top, "LOW");
         const Dir low = s.dir({"TOP", "LOW"});
         const auto dots = s.v.list(low).value;
         ASSERT_EQ(dots.size(), 2u);
         EXPECT_EQ(dots[0].entry.first_cluster, low.cluster);
         EXPECT_EQ(dots[1].entry.first_cluster, top.cluster);
         EXPECT_EQ(s.v.list(top).value[1].entry.first_cluster, 0u) << ".. of a directory in the root";
         const std::uint32_t per_cluster = s.cluster_bytes() / 32;
         for (std::uint32_t i = 0; i < per_cluster + 3; ++i) {
             s.file("TOP/LOW/N" + std::to_string(i), pattern(i % 5, 60 + i));
         }
         EXPECT_EQ(s.v.list(low).value.size(), per_cluster + 5);
         s.rename(low, "N3", top, "MOVED");
         s.expected["TOP/MOVED"] = s.expected["TOP/LOW/N3"];
         s.expected.erase("TOP/LOW/N3");
     }},
};

struct Kind {
    const char* name;
    std::vector<std::string> mkfs;  // IMG stands for the image
};

const std::vector<Kind> KINDS = {
    {"fat12", {"-C", "IMG", "1440"}},
    {"fat16", {"-F", "16", "-C", "IMG", "16384"}},
};

class WriteFaults : public ::testing::TestWithParam<std::tuple<Kind, WriteCase>> {};

TEST_P(WriteFaults, LeaveAnImageFsckAndMtoolsAccept) {
    if (const std::string why = lacking({"mkfs.fat", "fsck.fat", "mcopy"}); !why.empty()) GTEST_SKIP() << why;
    const auto& [kind, row] = GetParam();
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "disk.img";
    std::vector<std::string> args = kind.mkfs;
    for (std::string& a : args) a = a == "IMG" ? image.string() : a;
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), args).status, 0);
    Bytes img = read_bytes(image);
    {
        // Stale bytes in the whole data area, as a used disk has.
        const Mounted probe = mount_bytes(img);
        ASSERT_TRUE(probe.volume) << probe.error;
        const std::uint64_t data = probe.volume->geometry().cluster_offset(2);
        std::fill(img.begin() + static_cast<std::ptrdiff_t>(data), img.end(), 0xF6);
    }
    Scene s(mount_bytes(img));
    s.judge("mount");
    row.run(s);

    write_file(image, s.image());
    const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", image.string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    for (const auto& [path, bytes] : s.expected) {
        const fs::path out = tmp.path() / "out";
        fs::remove(out);
        const Tool t = run_tool(tool_path("mcopy"), {"-n", "-i", image.string(), "::" + path, out.string()});
        EXPECT_EQ(t.status, 0) << path << ": " << t.out;
        EXPECT_TRUE(read_bytes(out) == bytes) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFaults,
                         ::testing::Combine(::testing::ValuesIn(KINDS), ::testing::ValuesIn(CASES)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A slot mdel freed holds the old entry's bytes (its case flags, its time
// of creation): a file made there has none of them. A volume label whose
// first byte is E5h is stored as 05h and listed as E5h.
TEST(WriteFaultsOfLabelsAndSlots, AReusedSlotIsCleanAndAnE5LabelStays) {
    if (const std::string why = lacking({"mkfs.fat", "mcopy", "mdel", "mdir", "fsck.fat"}); !why.empty())
        GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "disk.img";
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), {"-C", image.string(), "1440"}).status, 0);
    write_file(tmp.path() / "lower.txt", pattern(10, 1));
    ASSERT_EQ(run_tool(tool_path("mcopy"), {"-i", image.string(), (tmp.path() / "lower.txt").string(), "::"})
                  .status,
              0);
    ASSERT_EQ(run_tool(tool_path("mdel"), {"-i", image.string(), "::lower.txt"}).status, 0);
    Scene s(mount_bytes(read_bytes(image)));
    const auto e = s.create(Dir{}, "NEW.TXT");
    const Bytes slot = slot_bytes(s, e.slot);
    EXPECT_EQ(Bytes(slot.begin() + 12, slot.begin() + 22), Bytes(10, 0)) << "bytes of the old entry";
    write_file(image, s.image());
    const Tool listing = run_tool(tool_path("mdir"), {"-i", image.string(), "::"});
    EXPECT_NE(listing.out.find("NEW      TXT"), std::string::npos) << listing.out;
    EXPECT_EQ(run_tool(tool_path("fsck.fat"), {"-n", image.string()}).status, 0);

    Bytes labelled = dos::fat::format_floppy(dos::fat::FORMAT_1440K, "\xE5LABEL", 1);
    EXPECT_EQ(labelled[512 * 19], 0x05) << "stored as 05h";
    const Mounted m = mount_bytes(labelled);
    const auto root = m.volume->list(Dir{}).value;
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].entry.name(), "\xE5LABEL");
}

}  // namespace
}  // namespace fat_test
