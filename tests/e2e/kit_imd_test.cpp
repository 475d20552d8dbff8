// The kit's own images as ImageDisk (.IMD) files, written by the tests'
// own writer with every record type: they install as their raw twins do,
// mkdisks verify reads them and names the file of a bad sector, and a
// damaged one is one line and status 64.
#include <gtest/gtest.h>

#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/dos/fat/imd_writer.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

using imd_test::Choice;
using Bytes = std::vector<std::uint8_t>;

using kt_test::bytes_of;
// Turns the writer's bytes into the string that write_file takes. Copying by iterators keeps zero
// bytes, at which a C string would end.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Two heads of 18 sectors each.
constexpr std::uint32_t SECTORS_PER_CYLINDER = 36;

// Whether every cluster of cylinder c of a 1.44 MB FAT12 image is free:
// the sectors no file reads.
bool cylinder_free(const std::string& raw, std::uint32_t c) {
    // FAT is the byte offset of the first FAT, right after the boot sector. FIRST_DATA is the
    // sector where cluster 2 begins: 1 boot sector, 2 FATs of 9 and 14 sectors of root directory
    // make 33.
    constexpr std::uint32_t FAT = 512, FIRST_DATA = 33;
    for (std::uint32_t lba = c * SECTORS_PER_CYLINDER; lba < (c + 1) * SECTORS_PER_CYLINDER; ++lba) {
        // Boot sector, FATs and root directory are in use whatever the FAT says, so cylinder 0 is
        // never free.
        if (lba < FIRST_DATA) return false;
        // A cluster is one sector on this format and numbering starts at 2. Cylinder 79 covers
        // sectors 2844 to 2879, which are clusters 2813 to 2848.
        const std::uint32_t cluster = lba - FIRST_DATA + 2;
        const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(raw[FAT + i]); };
        const std::size_t i = cluster + cluster / 2;
        // Two 12-bit entries share three bytes. Cluster 2813 is odd and starts at i = 4219: the
        // high half of that byte gives its low four bits, byte 4220 the rest. Cluster 2814 is even
        // and starts at 4221: that whole byte, then the low half of byte 4222 as its top four
        // bits.
        const std::uint32_t entry = cluster % 2 != 0 ? (at(i) >> 4 | at(i + 1) << 4) : (at(i) | (at(i + 1) & 0x0F) << 8);
        // A zero entry means free; a chain link, an end mark or a bad-cluster mark makes the
        // cylinder unusable for the error records.
        if (entry != 0) return false;
    }
    return true;
}

// Every record type: plain and deleted-data records, compressed or
// stored whole, interleaved tracks with both maps; on the free last
// cylinder, data-error marks of both kinds and unavailable sectors.
imd_test::Options every_record_type(bool last_cylinder_free) {
    imd_test::Options options;
    // The flag is captured by value because the lambda leaves this function inside options and
    // outlives the parameter.
    options.choose = [last_cylinder_free](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
        // The remainders by 3 and by 2 vary independently, so the 18 sectors of a track go through
        // all six pairs of kind and storage three times. Cylinder 79, head 0, sector 1 gives n =
        // 80: remainder 2 picks MISSING, and 80 is even.
        const std::uint32_t n = c + h + s;
        // Error records go only where no file has data; elsewhere an install would meet a read
        // error and could not match its raw twin.
        if (c == 79 && last_cylinder_free) {
            static constexpr Choice::Kind BAD[] = {Choice::DATA_ERROR, Choice::DELETED_AND_ERROR, Choice::MISSING};
            return Choice{BAD[n % 3], n % 2 == 0};
        }
        return Choice{n % 3 == 0 ? Choice::DELETED_DATA : Choice::PLAIN, n % 2 == 0};
    };
    // Odd cylinders get the maps on both heads, even ones do without.
    options.with_maps = [](std::uint32_t c, std::uint32_t) { return c % 2 == 1; };
    return options;
}

// Writes each demo disk twice, as a raw image and as an ImageDisk file made from the same bytes,
// so that a test can hold one against the other. Whether the last cylinder takes error records is
// decided for each disk from its own FAT.
class ImdSet : public SetFolder {
  public:
    ImdSet() : SetFolder("kit_imd") {
        for (const char* disk : {"disk1", "disk2"}) {
            const std::string raw = read_file(DemoDrives::demo() / (std::string(disk) + ".img"));
            write_file(path() / (std::string(disk) + ".img"), raw);
            const bool free_tail = cylinder_free(raw, 79);
            // Disk 2 has to have the free cylinder, or the set might contain no error records at
            // all. Disk 1 may fill its own.
            if (std::string(disk) == "disk2") {
                EXPECT_TRUE(free_tail) << "disk 2's last cylinder holds data";
            }
            write_file(path() / (std::string(disk) + ".imd"),
                       text_of(imd_test::to_imd(bytes_of(raw), imd_test::FLOPPY_1440, every_record_type(free_tail))));
        }
    }
};

TEST(KitImd, AnImdSetInstallsAsItsRawTwinDoesAndStaysUntouched) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks);
    const ImdSet set;
    const kt_test::ProcessResult raw = set.install("disk1.img,disk2.img");
    ASSERT_EQ(raw.status, 0) << raw.out << raw.err;
    // Kept before the second install, which writes to the same C folder.
    const std::map<std::string, std::string> raw_files = tree_snapshot(set.path() / "C");
    const std::string imd_before = read_file(set.path() / "disk1.imd");

    const kt_test::ProcessResult imd = set.install("disk1.imd,disk2.imd");
    ASSERT_EQ(imd.status, 0) << imd.out << imd.err;
    EXPECT_TRUE(imd.out == raw.out) << imd.out;
    EXPECT_TRUE(tree_snapshot(set.path() / "C") == raw_files);
    EXPECT_NE(imd.err.find("Drive A: now holds disk2.imd"), std::string::npos) << imd.err;
    EXPECT_TRUE(read_file(set.path() / "disk1.imd") == imd_before);
}

TEST(KitImd, VerifyReadsImdImagesAndNamesTheFileOfABadSector) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks);
    const ImdSet set;
    // The man page's example.
    const kt_test::ProcessResult hashed =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "--hashes", "disk1.imd", "disk2.imd"}, "");
    EXPECT_EQ(hashed.status, 0) << hashed.out << hashed.err;
    // The text holds eight CRC-32 digits, one separator and then the SHA-1, hence the cuts at 8
    // and 9. Hash and size are those of the .imd file itself, not of the disk inside it.
    const std::string h = python_hashes(set.path() / "disk1.imd");
    EXPECT_NE(hashed.out.find("image disk1.imd  size " + std::to_string(fs::file_size(set.path() / "disk1.imd")) +
                              "  crc32 " + h.substr(0, 8) + "  sha1 " + h.substr(9) + "\n"),
              std::string::npos)
        << hashed.out;

    const kt_test::ProcessResult good =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "disk1.imd", "disk2.imd"}, "");
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    JsonFields j = parse_json(good.out);
    EXPECT_EQ(j["disks.0.verdict"], "OK");
    // A disk without a checker table does not count as a failure: the status above is still 0.
    EXPECT_EQ(j["disks.1.verdict"], "NO TABLE");
    EXPECT_EQ(j["set.verdict"], "WOULD INSTALL");
    EXPECT_EQ(j["set.unpacked_size"], std::to_string(fs::file_size(DemoDrives::demo() / "KORVAL.LFF")));

    // One sector of KORVAL.0 unavailable: a read error of that file, never
    // zeros passed off as its data.
    const std::string raw = read_file(set.path() / "disk1.img");
    const std::string korval0 = read_file(DemoDrives::demo() / "disk1" / "KORVAL.0");
    // Looks up the ninth sector of KORVAL.0, its bytes 4096 to 4607, in the raw image.
    const std::size_t at = raw.find(korval0.substr(4096, 512));
    ASSERT_NE(at, std::string::npos);
    // A match off a sector boundary would span two sectors, and the division below would pick the
    // wrong one.
    ASSERT_EQ(at % 512, 0u);
    const std::uint32_t lba = static_cast<std::uint32_t>(at / 512);
    imd_test::Options options;
    options.choose = [lba](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
        // Turns cylinder, head and sector into a sector number; sectors count from 1, hence the
        // minus one. Cylinder 1, head 0, sector 5 gives (1 * 2 + 0) * 18 + 5 - 1 = 40. The other
        // sectors keep the default record.
        return (c * 2 + h) * 18 + s - 1 == lba ? Choice{Choice::MISSING} : Choice{};
    };
    write_file(set.path() / "bad1.imd", text_of(imd_test::to_imd(bytes_of(raw), imd_test::FLOPPY_1440, options)));
    const kt_test::ProcessResult bad =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "bad1.imd", "disk2.imd"}, "");
    EXPECT_EQ(bad.status, 1);
    j = parse_json(bad.out);
    EXPECT_EQ(j["disks.0.verdict"], "FAIL");
    EXPECT_EQ(j["disks.0.files.0.path"], "A:\\KORVAL.0");
    EXPECT_EQ(j["disks.0.files.0.verdict"], "FAIL (Cant Read)");
    // A file that could not be read whole gets no hash; parse_json hands the JSON null over as the
    // text "null".
    EXPECT_EQ(j["disks.0.files.0.sha1"], "null");
    // One unreadable file does not stop the check: the next one is still read and judged.
    EXPECT_EQ(j["disks.0.files.1.verdict"], "OK");
    EXPECT_EQ(j["set.verdict"], "WOULD NOT INSTALL");
    // The installer's own words: it met the read error.
    EXPECT_NE(j["set.reason"].find("the installer ends with exit code 2: \"ERROR: Read error in file A:\\KORVAL.0\""),
              std::string::npos)
        << j["set.reason"];
    const kt_test::ProcessResult text = set.run(KT_MKDISKS_PROGRAM, {"verify", "bad1.imd", "disk2.imd"}, "");
    EXPECT_EQ(verdicts(text.out)["A:\\KORVAL.0"], "FAIL (Cant Read)") << text.out;
    // The installer meets the same read error and stops.
    EXPECT_NE(set.install("bad1.imd,disk2.imd").status, 0);
}

TEST(KitImd, ADamagedImdIsOneLineAndStatus64) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks);
    const ImdSet set;
    const std::string imd = read_file(set.path() / "disk1.imd");
    // Cuts the file a little past its middle, so the header is intact and the tracks run out
    // early.
    write_file(set.path() / "cut.imd", imd.substr(0, imd.size() / 2 + 3));
    const kt_test::ProcessResult r = set.install("cut.imd,disk2.imd");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The message goes on to name the track, so the test stops at that word and does not fix a
    // number.
    EXPECT_NE(r.err.find("damaged ImageDisk image: track "), std::string::npos) << r.err;

    const kt_test::ProcessResult v =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "cut.imd", "disk2.imd"}, "");
    EXPECT_EQ(v.status, 1);
    JsonFields j = parse_json(v.out);
    EXPECT_EQ(j["disks.0.verdict"], "FAIL");
    EXPECT_NE(j["disks.0.reason"].find("damaged ImageDisk image"), std::string::npos) << j["disks.0.reason"];
    // The report gives the size of the cut file as it lies on the host, even though its contents
    // could not be read.
    EXPECT_EQ(j["disks.0.image.size"], std::to_string(imd.size() / 2 + 3));
}

}  // namespace
}  // namespace kit_test
