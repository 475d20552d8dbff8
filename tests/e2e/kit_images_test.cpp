// The demo set as floppy images: installs from a list of disks that changes
// by itself at the disk-2 prompt, onto folders and hard-disk images; the
// checker and mkdisks verify on images; mtools and dosfstools judge the
// images afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

// Copies of the demo set's images and folders.
class ImageSet : public SetFolder {
  public:
    ImageSet() : SetFolder("kit_images") {
        for (const char* disk : {"disk1.img", "disk2.img"})
            fs::copy_file(DemoDrives::demo() / disk, path() / disk);
        for (const char* disk : {"disk1", "disk2"}) {
            fs::copy(DemoDrives::demo() / disk, path() / disk, fs::copy_options::recursive);
        }
    }
};

// Empty, or why the test cannot run.
std::string missing_tools() { return kt_test::missing_tools({"mkfs.fat", "fsck.fat", "mcopy"}); }

// The install from the folder with both disks' files, as the kit always
// did it: what every other install is held against.
struct Reference {
    std::string transcript;
    std::map<std::string, std::string> files;
};

const Reference& folder_install() {
    static const Reference reference = [] {
        const DemoDrives drives(true);
        const kt_test::ProcessResult r = run_install(drives, "c\n\n", drives.dosdrives());
        EXPECT_EQ(r.status, 0) << r.err;
        return Reference{r.out, tree_snapshot(drives.c())};
    }();
    return reference;
}

void expect_like_the_folder_install(const kt_test::ProcessResult& r, const fs::path& c) {
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == folder_install().transcript) << "the dialogue differs:\n" << r.out;
    EXPECT_TRUE(tree_snapshot(c) == folder_install().files);
}

TEST(KitImages, InstallsFromTwoImagesChangingTheDiskByItself) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    const ImageSet set;
    const kt_test::ProcessResult r = set.install("disk1.img,disk2.img");
    expect_like_the_folder_install(r, set.c());
    EXPECT_NE(r.err.find("Drive A: now holds disk2.img"), std::string::npos) << r.err;
}

TEST(KitImages, InstallsFromTwoFoldersAndFromReadOnlyImages) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    const ImageSet set;
    expect_like_the_folder_install(set.install("disk1,disk2"), set.c());

    fs::remove_all(set.c() / "KORVAL");
    const std::string before = read_file(set.path() / "disk1.img");
    for (const char* disk : {"disk1.img", "disk2.img"}) ::chmod((set.path() / disk).c_str(), 0444);
    expect_like_the_folder_install(set.install("disk1.img,disk2.img"), set.c());
    EXPECT_TRUE(read_file(set.path() / "disk1.img") == before);
}

// A hard disk with a partition table whose one entry is a FAT16
// partition, formatted by mkfs.fat at its offset.
TEST(KitImages, InstallsOntoAFat16HardDiskImage) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    if (const std::string missing = missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
    const ImageSet set;
    const std::string hd = (set.path() / "hd.img").string();
    constexpr std::uint32_t START = 2048, SECTORS = 65536;
    std::string disk(std::size_t{START + SECTORS} * 512, '\0');
    disk[446 + 4] = 0x06;
    for (int b = 0; b < 4; ++b) {
        disk[446 + 8 + b] = static_cast<char>(START >> (8 * b));
        disk[446 + 12 + b] = static_cast<char>(SECTORS >> (8 * b));
    }
    disk[510] = 0x55;
    disk[511] = static_cast<char>(0xAA);
    write_file(hd, disk);
    ASSERT_EQ(outside_tool("mkfs.fat",
                           {"-F", "16", "--offset", std::to_string(START), hd, std::to_string(SECTORS / 2)})
                  .status,
              0);
    const kt_test::ProcessResult r = set.install("disk1.img,disk2.img", "hd.img");
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // fsck.fat takes no offset: it checks the partition cut out.
    const std::string written = read_file(hd);
    write_file(set.path() / "part.img", written.substr(std::size_t{START} * 512));
    const kt_test::ProcessResult fsck = outside_tool("fsck.fat", {"-n", (set.path() / "part.img").string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    const std::string partition = hd + "@@" + std::to_string(std::size_t{START} * 512);
    for (const auto& [name, bytes] : folder_install().files) {
        const kt_test::ProcessResult copied =
            outside_tool("mcopy", {"-n", "-i", partition, "::" + name, "-"});
        EXPECT_EQ(copied.status, 0) << name << copied.err;
        EXPECT_TRUE(copied.out == bytes) << name << " differs on the hard-disk image";
    }
}

TEST(KitImages, ASmallImageAsDriveCIsTooLittleSpace) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    if (const std::string missing = missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
    const ImageSet set;
    ASSERT_EQ(outside_tool("mkfs.fat", {"-C", (set.path() / "small.img").string(), "1440"}).status, 0);
    const kt_test::ProcessResult r = set.install("disk1.img,disk2.img", "small.img");
    EXPECT_EQ(r.status, 3) << r.out << r.err;
}

TEST(KitImages, TheCheckerBuildsAndVerifiesOnAWritableImage) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    if (const std::string missing = missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
    const ImageSet set;
    // A copy of the checker: build mode rewrites the table behind itself.
    const fs::path checker = set.path() / "DISKCHEK.EXE";
    fs::copy_file(KT_DISKCHECK_PROGRAM, checker);
    const kt_test::ProcessResult built = set.run(checker.string(), {"build", "kordisk1"}, "A=disk1.img");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const kt_test::ProcessResult fsck = outside_tool("fsck.fat", {"-n", (set.path() / "disk1.img").string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    const kt_test::ProcessResult checked = set.run(checker.string(), {}, "A=disk1.img");
    EXPECT_EQ(checked.status, 0) << checked.out;
    const std::map<std::string, std::string> v = verdicts(checked.out);
    // The checker leaves out a file of its own name: the disk's DISKCHEK.EXE.
    EXPECT_EQ(v.size(), 4u) << checked.out;
    for (const auto& [path, verdict] : v) EXPECT_EQ(verdict, "OK") << path;
}

TEST(KitImages, VerifyChecksImagesAndFoldersAndNamesStrayFiles) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::diskcheck,
                         kt_test::built::mkdisks);
    if (const std::string missing = missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
    const ImageSet set;
    const kt_test::ProcessResult good =
        set.run(KT_MKDISKS_PROGRAM, {"verify", "disk1.img", "disk1", "disk2.img"}, "");
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_EQ(verdicts(good.out).size(), 4u) << good.out;
    // Disk 2 has no checker, as the original set has none: not a failure.
    // It comes second, as the set has it, the second disk 1 after it.
    EXPECT_NE(good.out.find("== disk2.img (disk 2 of the set)\nNo table: the disk holds no DISKCHEK.EXE"),
              std::string::npos)
        << good.out;
    EXPECT_LT(good.out.find("== disk2.img"), good.out.find("== disk1\n")) << good.out;

    // A changed KORVAL.0, README.TXT gone and a stray file in its room (the
    // disk is full), all by mtools.
    std::string korval0 = read_file(set.path() / "disk1" / "KORVAL.0");
    korval0[100] = static_cast<char>(korval0[100] ^ 1);
    write_file(set.path() / "korval.0", korval0);
    write_file(set.path() / "extra.txt", "stray");
    const std::string image = (set.path() / "disk1.img").string();
    ASSERT_EQ(
        outside_tool("mcopy", {"-o", "-i", image, (set.path() / "korval.0").string(), "::KORVAL.0"}).status,
        0);
    ASSERT_EQ(outside_tool("mdel", {"-i", image, "::README.TXT"}).status, 0);
    ASSERT_EQ(outside_tool("mcopy", {"-i", image, (set.path() / "extra.txt").string(), "::EXTRA.TXT"}).status,
              0);

    const kt_test::ProcessResult bad = set.run(KT_MKDISKS_PROGRAM, {"verify", "disk1.img"}, "");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(verdicts(bad.out)["A:\\KORVAL.0"], "FAIL (Checksums dont match)") << bad.out;
    EXPECT_EQ(verdicts(bad.out)["A:\\README.TXT"], "FAIL (Cant Open)") << bad.out;
    EXPECT_EQ(verdicts(bad.out)["A:\\KORVAL.1"], "OK") << bad.out;
    EXPECT_NE(bad.out.find("Not in the table: A:\\EXTRA.TXT\n"), std::string::npos) << bad.out;

    const kt_test::ProcessResult json = set.run(KT_MKDISKS_PROGRAM, {"verify", "--json", "disk1.img"}, "");
    EXPECT_EQ(json.status, 1);
    JsonFields fields = parse_json(json.out);
    EXPECT_EQ(fields["disks.0.files.0.verdict"], "FAIL (Checksums dont match)");
    EXPECT_NE(json.out.find("\"path\": \"A:\\\\KORVAL.0\", \"size\": " + std::to_string(korval0.size()) +
                            ", \"expected\": \""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"verdict\": \"FAIL (Checksums dont match)\"}"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"path\": \"A:\\\\EXTRA.TXT\", \"size\": 5, \"expected\": null"),
              std::string::npos)
        << json.out;
}

}  // namespace
}  // namespace kit_test
