// A crash at any point of an install onto an image: a device that stops
// writing after its Nth write stands for kill -9, and the image it leaves
// is judged by fsck.fat -n for every N. At most the file being written is
// too short and clusters are lost; the FAT copies differ in one place at
// most; the files that were there read back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

using dos::fat::Dir;
using dos::fat::Volume;

// Memory that takes its first kill_after writes and then no more, as an
// image file does when the program writing it is killed.
class KilledDevice final : public dos::fat::BlockDevice {
  public:
    KilledDevice(Bytes bytes, std::size_t kill_after) : bytes_(std::move(bytes)), kill_after_(kill_after) {}
    [[nodiscard]] std::uint64_t size() const override { return bytes_.size(); }
    [[nodiscard]] bool writable() const override { return true; }
    [[nodiscard]] const Bytes& bytes() const { return bytes_; }
    [[nodiscard]] std::size_t writes() const { return writes_; }
    // Offset and length of every write asked for.
    [[nodiscard]] const std::vector<std::pair<std::uint64_t, std::size_t>>& log() const { return log_; }

  private:
    bool do_read(std::uint64_t offset, std::span<std::uint8_t> b) override {
        std::memcpy(b.data(), bytes_.data() + offset, b.size());
        return true;
    }
    bool do_write(std::uint64_t offset, std::span<const std::uint8_t> b) override {
        log_.emplace_back(offset, b.size());
        if (writes_++ < kill_after_) std::memcpy(bytes_.data() + offset, b.data(), b.size());
        return true;  // the program does not live to see the difference
    }

    Bytes bytes_;
    std::size_t kill_after_;
    std::size_t writes_ = 0;
    std::vector<std::pair<std::uint64_t, std::size_t>> log_;
};

void write_all(Volume& v, const dos::fat::Entry& e, std::uint32_t at, const Bytes& bytes, std::size_t step) {
    const auto f = v.open(e);
    for (std::size_t done = 0; done < bytes.size(); done += step) {
        const std::size_t n = std::min(step, bytes.size() - done);
        (void)v.write(*f, static_cast<std::uint32_t>(at + done), std::span(bytes).subspan(done, n));
    }
}

// What an install does on the destination, and what a program run after it
// might: directories, files written in pieces, an append, an overwrite, a
// rename, a cut, a delete, a directory grown past a cluster, a move.
void install(Volume& v) {
    const auto dir = v.make_dir(Dir{}, "KORVAL");
    if (!dir.ok()) return;
    const Dir k{dir.value.entry.first_cluster};
    write_all(v, v.create(k, "README.TXT", 0).value, 0, pattern(3000, 1), 1000);
    write_all(v, v.create(k, "KORVAL.EXE", 0).value, 0, pattern(20000, 2), 4096);
    const auto dat = v.create(k, "KORVAL.DAT", 0).value;
    write_all(v, dat, 0, pattern(30000, 3), 65535);
    write_all(v, *v.find(k, "KORVAL.DAT").value, 30000, pattern(25000, 4), 65535);
    write_all(v, v.create(k, "KORVAL.LFF", 0).value, 0, pattern(260000, 5), 65535);
    write_all(v, v.create(k, "README.TXT", 0).value, 0, pattern(1000, 6), 1000);
    (void)v.rename(*v.find(k, "KORVAL.DAT").value, k, "KORVAL.OLD");
    (void)v.set_size(*v.open(*v.find(k, "KORVAL.LFF").value), 10000);
    (void)v.remove(*v.find(k, "KORVAL.EXE").value);
    for (int i = 0; i < 40; ++i)
        write_all(v, v.create(k, "F" + std::to_string(i), 0).value, 0, pattern(600, i), 600);
    (void)v.rename(*v.find(k, "F7").value, Dir{}, "F7");
}

// What fsck.fat -n may say of an image killed while written: that clusters
// are lost, that the FATs differ (it uses the first), and that a file of
// the install is longer or shorter than its chain. Other lines are faults.
std::string faults_in(const std::string& fsck_out) {
    std::istringstream lines(fsck_out);
    std::string faults;
    bool in_install_file = false;
    for (std::string line; std::getline(lines, line);) {
        const bool fine = line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
                          line == "Leaving filesystem unchanged." ||
                          line.find(" files, ") != std::string::npos || line.rfind("Reclaimed ", 0) == 0 ||
                          line == "FATs differ but appear to be intact." || line == "  Using first FAT." ||
                          line == "FATs differ - using first FAT.";
        if (line.rfind("/KORVAL/", 0) == 0 || line.rfind("/F7", 0) == 0) {
            in_install_file = true;
            continue;
        }
        const bool about_its_size = in_install_file && line.rfind("  ", 0) == 0 &&
                                    (line.find("File size is") != std::string::npos ||
                                     line.find("Truncating file to") != std::string::npos);
        if (!fine && !about_its_size) faults += line + "\n";
        if (line.rfind("  ", 0) != 0) in_install_file = false;
    }
    return faults;
}

struct Kind {
    const char* name;
    std::vector<std::string> mkfs;  // IMG stands for the image
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class Crash : public ::testing::TestWithParam<Kind> {};

TEST_P(Crash, AtAnyWriteLeavesOnlyTheFileBeingWrittenShortOrLost) {
    if (const std::string why = lacking({"mkfs.fat", "mcopy", "mmd", "fsck.fat"}); !why.empty())
        GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "disk.img";
    std::vector<std::string> args = GetParam().mkfs;
    for (std::string& a : args) a = a == "IMG" ? image.string() : a;
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), args).status, 0);
    const Bytes before_a = pattern(5000, 70), before_b = pattern(40000, 71);
    write_file(tmp.path() / "a.txt", before_a);
    write_file(tmp.path() / "b.bin", before_b);
    ASSERT_EQ(run_tool(tool_path("mcopy"), {"-i", image.string(), (tmp.path() / "a.txt").string(), "::A.TXT"})
                  .status,
              0);
    ASSERT_EQ(run_tool(tool_path("mmd"), {"-i", image.string(), "::SUB"}).status, 0);
    ASSERT_EQ(
        run_tool(tool_path("mcopy"), {"-i", image.string(), (tmp.path() / "b.bin").string(), "::SUB/B.BIN"})
            .status,
        0);
    const Bytes base = read_bytes(image);

    // The kill points: before and after every write of the FAT or of a
    // directory (those of 32 bytes and less, and whole zeroed clusters),
    // and every tenth write of data.
    std::vector<std::size_t> kills;
    std::size_t total = 0;
    {
        auto device = std::make_unique<KilledDevice>(base, SIZE_MAX);
        KilledDevice& seen = *device;
        auto v = Volume::mount(std::move(device)).volume;
        ASSERT_TRUE(v);
        const std::uint64_t data = v->geometry().cluster_offset(2);
        install(*v);
        total = seen.writes();
        for (std::size_t i = 0; i < total; ++i) {
            const auto [offset, length] = seen.log()[i];
            const bool data_cluster =
                std::all_of(seen.bytes().begin() + static_cast<std::ptrdiff_t>(offset),
                            seen.bytes().begin() + static_cast<std::ptrdiff_t>(offset + length),
                            [](std::uint8_t b) { return b == 0; });
            if (offset < data || length <= 32 || (length == v->geometry().cluster_bytes() && data_cluster) ||
                i % 10 == 0) {
                kills.push_back(i);
                kills.push_back(i + 1);
            }
        }
        kills.push_back(total);
        kills.erase(std::unique(kills.begin(), kills.end()), kills.end());
    }
    ASSERT_GT(total, 100u);

    for (const std::size_t kill : kills) {
        auto device = std::make_unique<KilledDevice>(base, kill);
        KilledDevice& seen = *device;
        auto v = Volume::mount(std::move(device)).volume;
        install(*v);
        const Bytes& img = seen.bytes();

        const dos::fat::Geometry& g = v->geometry();
        const std::size_t sector = g.bytes_per_sector;
        std::vector<std::size_t> apart;
        for (std::size_t s = 0; s < g.sectors_per_fat; ++s) {
            if (std::memcmp(img.data() + g.fat_offset(0) + s * sector,
                            img.data() + g.fat_offset(1) + s * sector, sector) != 0)
                apart.push_back(s);
        }
        EXPECT_TRUE(apart.size() <= 1 || (apart.size() == 2 && apart[1] == apart[0] + 1))
            << "killed after write " << kill << ": the FAT copies differ in " << apart.size() << " sectors";

        write_file(image, img);
        const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", image.string()});
        EXPECT_EQ(faults_in(fsck.out), "") << "killed after write " << kill << " of " << total << ":\n"
                                           << fsck.out;

        const Mounted after = mount_bytes(img);
        ASSERT_TRUE(after.volume) << after.error;
        EXPECT_TRUE(slurp(*after.volume, {}, "A.TXT").value == before_a) << "killed after write " << kill;
        EXPECT_TRUE(slurp(*after.volume, {"SUB"}, "B.BIN").value == before_b)
            << "killed after write " << kill;
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Crash,
                         ::testing::Values(Kind{"fat12", {"-C", "IMG", "1440"}},
                                           Kind{"fat16", {"-F", "16", "-s", "1", "-C", "IMG", "2200"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fat_test
