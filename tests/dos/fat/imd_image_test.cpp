// ImageDisk images: every record type read back as the raw image it came
// from, sectors that are unavailable or marked bad as read errors of the
// file they belong to, the geometry taken from the boot sector whatever
// stray sectors the tracks hold, and a damaged file as one clear line.
#include "dos/host/drives/images/imd_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/format.h"
#include "tests/dos/fat/fat_support.h"
#include "tests/dos/fat/imd_writer.h"

namespace fat_test {
namespace {

using dos::fat::Dir;
using dos::images::TrackImage;
using imd_test::Choice;

// A 1.44 MB floppy with a file of varied bytes, one of zeros, and a small one.
Bytes sample() {
    Mounted m = mount_bytes(dos::fat::format_floppy(dos::fat::FORMAT_1440K, "IMDTEST", 7));
    EXPECT_EQ(put(*m.volume, {}, "VARIED.BIN", pattern(20000, 5)), 0);
    EXPECT_EQ(put(*m.volume, {}, "ZEROS.BIN", Bytes(3000, 0)), 0);
    EXPECT_EQ(put(*m.volume, {}, "SMALL.TXT", pattern(10, 9)), 0);
    return m.device->bytes();
}

// The sector of the image that holds the file's byte at `at` (a cluster is
// one sector here), as cylinder, head and number.
struct Chs {
    std::uint32_t c, h, s;
};
Chs sector_of(const Bytes& raw, const Bytes& file, std::size_t at) {
    const std::size_t first = at / 512 * 512;
    for (std::size_t lba = 0; lba < raw.size() / 512; ++lba) {
        if (std::equal(file.begin() + first, file.begin() + first + 512, raw.begin() + lba * 512))
            return {static_cast<std::uint32_t>(lba / 36), static_cast<std::uint32_t>(lba / 18 % 2),
                    static_cast<std::uint32_t>(lba % 18 + 1)};
    }
    ADD_FAILURE() << "the file's sector is not in the image";
    return {0, 0, 0};
}

std::unique_ptr<TrackImage> parsed(const Bytes& imd) {
    TrackImage::Built p = dos::images::read_imd(imd);
    EXPECT_TRUE(p.image) << p.error;
    return std::move(p.image);
}

std::string refusal(const Bytes& imd) {
    const TrackImage::Built p = dos::images::read_imd(imd);
    EXPECT_FALSE(p.image);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    return p.error;
}

TEST(ImdImage, EveryReadableRecordTypeGivesBackTheRawImage) {
    const Bytes raw = sample();
    imd_test::Options options;
    // Plain and deleted-data records, each compressed where it can be and
    // stored whole elsewhere; odd cylinders interleaved with both maps.
    options.choose = [](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
        const std::uint32_t n = c + h + s;
        return Choice{n % 3 == 0 ? Choice::DELETED_DATA : Choice::PLAIN, n % 2 == 0};
    };
    options.with_maps = [](std::uint32_t c, std::uint32_t) { return c % 2 == 1; };
    std::unique_ptr<TrackImage> image = parsed(imd_test::to_imd(raw, imd_test::FLOPPY_1440, options));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cylinders(), 80u);
    EXPECT_EQ(image->heads(), 2u);
    EXPECT_EQ(image->sectors_per_track(), 18u);
    EXPECT_FALSE(image->writable());
    ASSERT_EQ(image->size(), raw.size());
    Bytes back(raw.size());
    ASSERT_TRUE(image->read(0, back));
    EXPECT_TRUE(back == raw);

    // Mounted, it is a write-protected FAT disk.
    dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(image));
    ASSERT_TRUE(v.volume) << v.error;
    EXPECT_TRUE(slurp(*v.volume, {}, "VARIED.BIN").value == pattern(20000, 5));
    EXPECT_FALSE(v.volume->writable());
    EXPECT_EQ(v.volume->create(Dir{}, "NEW.TXT", 0).error, dos::ERROR_WRITE_PROTECT);
}

TEST(ImdImage, WhatDsktransWritesReadsBackAsTheRawImage) {
    if (const std::string why = lacking({"dsktrans"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const Bytes raw = sample();
    write_file(tmp.path() / "raw.img", raw);
    const Tool made = run_tool(tool_path("dsktrans"), {"-itype", "raw", (tmp.path() / "raw.img").string(), "-otype",
                                                        "imd", (tmp.path() / "disk.imd").string()});
    ASSERT_EQ(made.status, 0) << made.out;
    std::unique_ptr<TrackImage> image = parsed(read_bytes(tmp.path() / "disk.imd"));
    ASSERT_TRUE(image);
    Bytes back(raw.size());
    ASSERT_TRUE(image->read(0, back));
    EXPECT_TRUE(back == raw);
}

// Whatever the kind of mark, a sector without good data fails the read of
// its file; the other files read as before.
TEST(ImdImage, UnavailableAndBadSectorsAreReadErrorsOfTheirFile) {
    const Bytes raw = sample();
    const Bytes varied = pattern(20000, 5);
    const Chs hit = sector_of(raw, varied, 9000);
    for (const Choice choice :
         {Choice{Choice::MISSING}, Choice{Choice::DATA_ERROR}, Choice{Choice::DELETED_AND_ERROR}}) {
        imd_test::Options options;
        options.choose = [&](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
            return c == hit.c && h == hit.h && s == hit.s ? choice : Choice{};
        };
        std::unique_ptr<TrackImage> image = parsed(imd_test::to_imd(raw, imd_test::FLOPPY_1440, options));
        ASSERT_TRUE(image);
        const std::uint64_t lba = (std::uint64_t{hit.c} * 2 + hit.h) * 18 + hit.s - 1;
        Bytes sector(512);
        EXPECT_FALSE(image->read(lba * 512 + 100, std::span(sector).first(10))) << choice.kind;
        EXPECT_TRUE(image->read((lba + 1) * 512, sector));
        dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(image));
        ASSERT_TRUE(v.volume) << v.error;
        EXPECT_EQ(slurp(*v.volume, {}, "VARIED.BIN").error, dos::ERROR_READ_FAULT) << choice.kind;
        EXPECT_TRUE(slurp(*v.volume, {}, "SMALL.TXT").value == pattern(10, 9));
    }
    // A uniform bad sector is stored compressed, with its error mark:
    // ZEROS.BIN's first, two behind VARIED.BIN's last full sector.
    Chs zeros = sector_of(raw, varied, 19456);
    zeros.s += 2;
    if (zeros.s > 18) {
        zeros.s -= 18;
        zeros.c += zeros.h;
        zeros.h ^= 1;
    }
    for (const Choice::Kind kind : {Choice::DATA_ERROR, Choice::DELETED_AND_ERROR}) {
        imd_test::Options options;
        options.choose = [&](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
            return c == zeros.c && h == zeros.h && s == zeros.s ? Choice{kind} : Choice{};
        };
        dos::fat::Volume::Mounted v =
            dos::fat::Volume::mount(parsed(imd_test::to_imd(raw, imd_test::FLOPPY_1440, options)));
        ASSERT_TRUE(v.volume) << v.error;
        EXPECT_EQ(slurp(*v.volume, {}, "ZEROS.BIN").error, dos::ERROR_READ_FAULT) << kind;
    }
}

// A track the file leaves out is unavailable, not zeros.
TEST(ImdImage, SectorsMissingFromTheFileAreUnavailable) {
    const Bytes raw = sample();
    Bytes imd = imd_test::to_imd(std::span(raw).first(79 * 36 * 512), {79, 2, 18});
    const Bytes last = imd_test::to_imd(std::span(raw).subspan(79 * 36 * 512), {1, 2, 18});
    // Cylinder 79, head 1 only, written as cylinder 79.
    const std::size_t header =
        static_cast<std::size_t>(std::find(last.begin(), last.end(), 0x1A) - last.begin()) + 1;
    Bytes track(last.begin() + static_cast<std::ptrdiff_t>(header), last.end());
    const std::size_t head1 = (track.size()) / 2;
    Bytes second(track.begin() + static_cast<std::ptrdiff_t>(head1), track.end());
    ASSERT_EQ(second[2], 1);
    second[1] = 79;
    imd.insert(imd.end(), second.begin(), second.end());
    std::unique_ptr<TrackImage> image = parsed(imd);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), raw.size());
    Bytes sector(512);
    EXPECT_FALSE(image->read(79 * 36 * 512, sector));
    EXPECT_TRUE(image->read((79 * 36 + 18) * 512, sector));
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), raw.begin() + (79 * 36 + 18) * 512));
}

// A dump that stops after the last cylinder in use is the whole disk, as
// its boot sector says: the cylinders it leaves out are free, and reading
// one is a read error, not a refusal of the image.
TEST(ImdGeometry, ADumpWithoutTheFreeCylindersAtTheEndIsTheWholeDisk) {
    const Bytes raw = sample();
    std::unique_ptr<TrackImage> image =
        parsed(imd_test::to_imd(std::span(raw).first(10 * 36 * 512), {10, 2, 18}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), raw.size());
    EXPECT_EQ(image->cylinders(), 80u);
    Bytes sector(512);
    EXPECT_FALSE(image->read(60 * 36 * 512, sector));
    dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(image));
    ASSERT_TRUE(v.volume) << v.error;
    EXPECT_TRUE(slurp(*v.volume, {}, "VARIED.BIN").value == pattern(20000, 5));
    EXPECT_EQ(v.volume->free_clusters(), 2847u - 40 - 6 - 1);
}

// Sectors no place of the volume names are never read, wherever they lie:
// a sector 10 on a 720 KB disk's last track, a sector 19 on a 1.44 MB
// disk's, a track past the disk's last cylinder, a sector whose ID names
// another cylinder. The files read as mtools wrote them.
TEST(ImdGeometry, StraySectorsAreIgnored) {
    if (const std::string why = lacking({"mformat", "mcopy"}); !why.empty()) GTEST_SKIP() << why;
    struct Disk {
        const char* format;
        imd_test::Geometry geometry;
    };
    for (const Disk& disk : {Disk{"720", {80, 2, 9}}, Disk{"1440", {80, 2, 18}}}) {
        kt_test::ScratchFolder tmp;
        const fs::path image = tmp.path() / "disk.img";
        ASSERT_EQ(
            run_tool(tool_path("mformat"), {"-C", "-i", image.string(), "-f", disk.format, "::"}).status, 0);
        const Bytes readme = pattern(3000, 11);
        write_file(tmp.path() / "README.TXT", readme);
        ASSERT_EQ(
            run_tool(tool_path("mcopy"), {"-i", image.string(), (tmp.path() / "README.TXT").string(), "::"})
                .status,
            0);
        const Bytes raw = read_bytes(image);
        imd_test::Options options;
        const auto spt = static_cast<std::uint8_t>(disk.geometry.sectors);
        options.extras = {{79, 1, static_cast<std::uint8_t>(spt + 1), 0xAB},
                          {0, 1, static_cast<std::uint8_t>(spt + 1), 0}};
        // Cylinder 3's sector 2 also carries an ID of cylinder 4 that would
        // stand for cylinder 4's sector 2 if the ID were trusted.
        options.with_maps = [](std::uint32_t c, std::uint32_t h) { return c == 3 && h == 0; };
        options.extras.push_back({3, 0, 2, 0x5A});
        options.id_cylinder = [](std::uint32_t c, std::uint32_t, std::uint32_t s) {
            return static_cast<std::uint8_t>(s == 2 && c == 3 ? c + 1 : c);
        };
        Bytes imd = imd_test::to_imd(raw, disk.geometry, options);
        std::unique_ptr<TrackImage> parsed_image = parsed(imd);
        ASSERT_TRUE(parsed_image);
        EXPECT_EQ(parsed_image->sectors_per_track(), disk.geometry.sectors) << disk.format;
        EXPECT_EQ(parsed_image->size(), raw.size());
        Bytes back(raw.size());
        // Cylinder 3's own sector 2 has only the ID of cylinder 4: no
        // sector of the volume stands there.
        const std::uint64_t lba = 3 * 2 * disk.geometry.sectors + 1;
        EXPECT_FALSE(parsed_image->read(lba * 512, std::span(back).first(512)));
        EXPECT_TRUE(parsed_image->read(0, std::span(back).first(lba * 512)));
        EXPECT_TRUE(
            std::equal(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(lba * 512), raw.begin()));
        dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(parsed_image));
        ASSERT_TRUE(v.volume) << v.error;
        EXPECT_TRUE(slurp(*v.volume, {}, "README.TXT").value == readme) << disk.format;
    }
}

// What would stand where a sector of the volume stands but cannot be it
// makes the image unreadable, with the reason; the same sector recorded
// twice is no conflict.
TEST(ImdGeometry, ASectorThatWouldShadowAVolumeSectorIsRefused) {
    const Bytes raw = sample();
    imd_test::Options twice;
    twice.extras = {{5, 1, 7, 0x00}};  // sector 7 of cylinder 5, head 1: free, all zeros
    ASSERT_TRUE(std::all_of(raw.begin() + (5 * 36 + 18 + 6) * 512, raw.begin() + (5 * 36 + 18 + 7) * 512,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(parsed(imd_test::to_imd(raw, imd_test::FLOPPY_1440, twice)));

    imd_test::Options different;
    different.extras = {{5, 1, 7, 0xEE}};
    EXPECT_EQ(refusal(imd_test::to_imd(raw, imd_test::FLOPPY_1440, different)),
              "ImageDisk image: cylinder 5 head 1 holds two different sectors numbered 7");

    imd_test::Options smaller;
    smaller.size_codes = {{{6, 0}, 1}};
    EXPECT_EQ(
        refusal(imd_test::to_imd(raw, imd_test::FLOPPY_1440, smaller)),
        "ImageDisk image: cylinder 6 head 0 holds sector 1 of 256 bytes where the disk's sectors hold 512");
}

TEST(ImdGeometry, AnUnreadableBootSectorSaysSo) {
    const Bytes raw = sample();
    struct Case {
        Choice::Kind kind;
        const char* reason;
    };
    for (const Case c : {Case{Choice::DATA_ERROR, "recorded as unreadable"},
                         Case{Choice::MISSING, "recorded without data"}}) {
        imd_test::Options options;
        options.choose = [&](std::uint32_t cylinder, std::uint32_t h, std::uint32_t s) {
            return cylinder == 0 && h == 0 && s == 1 ? Choice{c.kind} : Choice{};
        };
        EXPECT_EQ(
            refusal(imd_test::to_imd(raw, imd_test::FLOPPY_1440, options)),
            std::string("ImageDisk image: the boot sector (cylinder 0, head 0, sector 1) is ") + c.reason);
    }
    // Only cylinder 0's second side.
    Bytes imd = imd_test::to_imd(std::span(raw).subspan(18 * 512, 18 * 512), {1, 1, 18});
    imd[static_cast<std::size_t>(std::find(imd.begin(), imd.end(), 0x1A) - imd.begin()) + 3] = 1;
    EXPECT_EQ(refusal(imd), "ImageDisk image: the boot sector (cylinder 0, head 0) is not in the file");
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> harm;
    const char* reason;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedImd : public ::testing::TestWithParam<Damage> {};

// A small image: two tracks of a 160 KB floppy's geometry.
Bytes small_imd() {
    Bytes raw(2 * 8 * 512);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i / 512 * 7);
    raw[5] = 1;  // the first sector stored whole, the rest compressed
    return imd_test::to_imd(raw, {2, 1, 8});
}

std::size_t track_start(const Bytes& imd) {
    return static_cast<std::size_t>(std::find(imd.begin(), imd.end(), 0x1A) - imd.begin()) + 1;
}

TEST_P(DamagedImd, IsOneClearLine) {
    Bytes imd = small_imd();
    ASSERT_TRUE(dos::images::read_imd(imd).image);
    GetParam().harm(imd);
    EXPECT_NE(refusal(imd).find(GetParam().reason), std::string::npos) << refusal(imd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedImd,
    ::testing::Values(
        Damage{"no_header_end", [](Bytes& i) { i.resize(track_start(i) - 1); }, "header has no end"},
        Damage{"no_tracks", [](Bytes& i) { i.resize(track_start(i)); }, "holds no sectors"},
        Damage{"cut_in_a_track_header", [](Bytes& i) { i.resize(track_start(i) + 3); },
               "track 1 is cut short"},
        Damage{"cut_in_the_sector_map", [](Bytes& i) { i.resize(track_start(i) + 8); }, "in its sector maps"},
        Damage{"cut_in_a_sector", [](Bytes& i) { i.resize(track_start(i) + 5 + 8 + 100); }, "in its sectors"},
        Damage{"unknown_mode", [](Bytes& i) { i[track_start(i)] = 6; }, "unknown mode, 6"},
        Damage{"head_2", [](Bytes& i) { i[track_start(i) + 2] = 2; }, "head 2"},
        Damage{"unknown_size_code", [](Bytes& i) { i[track_start(i) + 4] = 0xFF; }, "size code, 255"},
        Damage{"unknown_record", [](Bytes& i) { i[track_start(i) + 5 + 8] = 9; }, "unknown type 9"},
        Damage{"repeated_track", [](Bytes& i) { i[track_start(i) + 1] = 1; },
               "track 2 repeats cylinder 1 head 0"},
        Damage{"sector_numbered_twice", [](Bytes& i) { i[track_start(i) + 5 + 1] = 1; },
               "cylinder 0 head 0 holds two different sectors numbered 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// An image file is read as ImageDisk by its header, whatever its name,
// and is then write-protected though the host would let us write it.
TEST(ImdImage, AnImageFileThatBeginsAsOneOpensWriteProtected) {
    const kt_test::ScratchFolder dir;
    const Bytes raw = sample();
    write_file(dir.path() / "disk.img", imd_test::to_imd(raw, imd_test::FLOPPY_1440));
    write_file(dir.path() / "raw.imd", raw);
    std::string error;
    std::unique_ptr<dos::fat::BlockDevice> imd =
        dos::images::open_image_device(dir.path() / "disk.img", error, false);
    ASSERT_TRUE(imd) << error;
    EXPECT_FALSE(imd->writable());
    EXPECT_EQ(imd->size(), raw.size());
    std::unique_ptr<dos::fat::BlockDevice> plain =
        dos::images::open_image_device(dir.path() / "raw.imd", error, false);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->writable());

    Bytes cut = imd_test::to_imd(raw, imd_test::FLOPPY_1440);
    cut.resize(cut.size() - 100);
    write_file(dir.path() / "cut.imd", cut);
    EXPECT_FALSE(dos::images::open_image_device(dir.path() / "cut.imd", error, false));
    EXPECT_EQ(error.rfind("damaged ImageDisk image: track 159 is cut short", 0), 0u) << error;
}

TEST(ImdImage, OnlyAFileThatBeginsAsOneIsRead) {
    EXPECT_TRUE(dos::images::is_imd(Bytes{'I', 'M', 'D', ' ', '1'}));
    EXPECT_FALSE(dos::images::is_imd(Bytes{'I', 'M', 'D'}));
    EXPECT_FALSE(dos::images::is_imd(Bytes{0xEB, 0x3C, 0x90, 0x4D}));
    EXPECT_EQ(dos::images::read_imd(Bytes{0xEB, 0x3C}).error, "not an ImageDisk image");
}

}  // namespace
}  // namespace fat_test
