// TeleDisk images: what libdsk's dsktrans writes reads back as the raw
// image it came from, and so does the tests' own writer in every data
// method, with a comment and with advanced compression (libdsk reading it
// back to the same sectors); marked and missing sectors are read errors of
// their file; damage is one clear line; old and multi-file images are
// refused by name.
#include "dos/host/drives/images/teledisk_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/format.h"
#include "tests/dos/fat/fat_support.h"
#include "tests/dos/fat/td0_writer.h"

namespace fat_test {
namespace {

using dos::images::TrackImage;
using td0_test::Choice;

constexpr imd_test::Geometry FLOPPY_720{80, 2, 9};

// A 720 KB floppy with files of varied bytes, of zeros, of a repeated
// pair and of a repeated 4-byte block, so that every data method has
// sectors to take.
Bytes sample() {
    Mounted m = mount_bytes(dos::fat::format_floppy(dos::fat::FORMAT_720K, "TD0TEST", 3));
    EXPECT_EQ(put(*m.volume, {}, "VARIED.BIN", pattern(30000, 5)), 0);
    EXPECT_EQ(put(*m.volume, {}, "ZEROS.BIN", Bytes(3000, 0)), 0);
    Bytes pairs, blocks;
    for (int i = 0; i < 3000; ++i) pairs.push_back(i % 2 == 0 ? 0xE5 : 0x5A);
    for (int i = 0; i < 3000; ++i) blocks.push_back(static_cast<std::uint8_t>("KORV"[i % 4]));
    EXPECT_EQ(put(*m.volume, {}, "PAIRS.BIN", pairs), 0);
    EXPECT_EQ(put(*m.volume, {}, "BLOCKS.BIN", blocks), 0);
    return m.device->bytes();
}

Bytes whole(TrackImage& image) {
    Bytes back(image.size());
    EXPECT_TRUE(image.read(0, back));
    return back;
}

std::unique_ptr<TrackImage> parsed(const Bytes& td0) {
    TrackImage::Built p = dos::images::read_teledisk(td0);
    EXPECT_TRUE(p.image) << p.error;
    return std::move(p.image);
}

// libdsk's raw image of a TeleDisk file, or nothing when dsktrans refuses it.
std::optional<Bytes> libdsk_reads(const kt_test::ScratchFolder& tmp, const Bytes& td0) {
    write_file(tmp.path() / "in.td0", td0);
    fs::remove(tmp.path() / "out.img");
    const Tool t = run_tool(tool_path("dsktrans"), {"-itype", "tele", (tmp.path() / "in.td0").string(),
                                                    "-otype", "raw", (tmp.path() / "out.img").string()});
    if (t.status != 0) return std::nullopt;
    return read_bytes(tmp.path() / "out.img");
}

TEST(TeleDisk, WhatDsktransWritesReadsBackAsTheRawImage) {
    if (const std::string why = lacking({"dsktrans"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const Bytes raw = sample();
    write_file(tmp.path() / "raw.img", raw);
    const Tool made = run_tool(tool_path("dsktrans"), {"-itype", "raw", (tmp.path() / "raw.img").string(),
                                                       "-otype", "tele", (tmp.path() / "disk.td0").string()});
    ASSERT_EQ(made.status, 0) << made.out;
    std::unique_ptr<TrackImage> image = parsed(read_bytes(tmp.path() / "disk.td0"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sectors_per_track(), 9u);
    EXPECT_TRUE(whole(*image) == raw);
}

// Every data method, a comment, both forms; libdsk reads each back to the
// same sectors as the raw image, and so does the reader.
TEST(TeleDisk, TheTestsOwnWriterInEveryFormReadsBackAsLibdskReadsIt) {
    const bool judge = have("dsktrans");
    kt_test::ScratchFolder tmp;
    const Bytes raw = sample();
    for (const bool advanced : {false, true}) {
        for (const Choice::Method method : {Choice::AUTO, Choice::RAW, Choice::RUNS}) {
            td0_test::Options options;
            options.advanced = advanced;
            options.comment = std::string("Korval Thrane\0disk 1 of 2\0", 26);
            options.choose = [method](std::uint32_t, std::uint32_t, std::uint32_t) {
                return Choice{0, method};
            };
            const Bytes td0 = td0_test::to_td0(raw, FLOPPY_720, options);
            SCOPED_TRACE(std::string(advanced ? "advanced" : "plain") + " method " + std::to_string(method));
            std::unique_ptr<TrackImage> image = parsed(td0);
            ASSERT_TRUE(image);
            EXPECT_TRUE(whole(*image) == raw);
            if (judge) {
                const std::optional<Bytes> libdsk = libdsk_reads(tmp, td0);
                ASSERT_TRUE(libdsk) << "dsktrans refuses it";
                EXPECT_TRUE(*libdsk == raw);
            }
        }
    }
    if (!judge) GTEST_SKIP() << kt_test::missing_tools({"dsktrans"}) << ": read back by the reader alone";
}

// A 1.44 MB disk of noise: long enough that the adaptive tree is rebuilt
// many times over, and libdsk follows it.
TEST(TeleDisk, AdvancedCompressionOfAWholeDiskOfNoiseReadsBack) {
    if (const std::string why = lacking({"dsktrans"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    Bytes raw = dos::fat::format_floppy(dos::fat::FORMAT_1440K, "NOISE", 9);
    const Bytes noise = pattern(raw.size() - 33 * 512, 77);
    std::copy(noise.begin(), noise.end(), raw.begin() + 33 * 512);
    td0_test::Options options;
    options.advanced = true;
    const Bytes td0 = td0_test::to_td0(raw, imd_test::FLOPPY_1440, options);
    std::unique_ptr<TrackImage> image = parsed(td0);
    ASSERT_TRUE(image);
    EXPECT_TRUE(whole(*image) == raw);
    const std::optional<Bytes> libdsk = libdsk_reads(tmp, td0);
    ASSERT_TRUE(libdsk);
    EXPECT_TRUE(*libdsk == raw);
}

// A sector read with a CRC error, with a deleted-data mark, left out as
// unallocated, recorded without data or without an ID field: a read error
// of the file it belongs to, whose other sectors and files read on.
TEST(TeleDisk, MarkedAndMissingSectorsAreReadErrorsOfTheirFile) {
    const Bytes raw = sample();
    const Bytes varied = pattern(30000, 5);
    // VARIED.BIN's cluster holding its byte 9000: the data area starts at
    // sector 14, clusters are of two sectors.
    const std::uint32_t lba = 14 + 9000 / 1024 * 2;
    for (const std::uint8_t flag : {td0_test::CRC_ERROR, td0_test::DELETED_DATA, td0_test::SKIPPED,
                                    td0_test::NO_DATA, td0_test::NO_ID}) {
        td0_test::Options options;
        options.advanced = flag % 4 == 0;
        options.choose = [&](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
            return (c * 2 + h) * 9 + s - 1 == lba ? Choice{flag} : Choice{};
        };
        std::unique_ptr<TrackImage> image = parsed(td0_test::to_td0(raw, FLOPPY_720, options));
        ASSERT_TRUE(image);
        Bytes sector(512);
        EXPECT_FALSE(image->read(std::uint64_t{lba} * 512, sector)) << int{flag};
        EXPECT_TRUE(image->read(std::uint64_t{lba + 1} * 512, sector));
        dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(image));
        ASSERT_TRUE(v.volume) << v.error;
        EXPECT_EQ(slurp(*v.volume, {}, "VARIED.BIN").error, dos::ERROR_READ_FAULT) << int{flag};
        EXPECT_TRUE(slurp(*v.volume, {}, "ZEROS.BIN").value == Bytes(3000, 0));
        EXPECT_EQ(v.volume->create(dos::fat::Dir{}, "NEW.TXT", 0).error, dos::ERROR_WRITE_PROTECT);
    }
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> harm;  // on a plain image of two tracks
    const char* reason;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedTeleDisk : public ::testing::TestWithParam<Damage> {};

constexpr std::size_t FIRST_TRACK = 12;
constexpr std::size_t FIRST_SECTOR = FIRST_TRACK + 4;

// Two tracks of a 160 KB floppy's geometry, every sector stored whole.
Bytes small_td0() {
    Bytes raw(2 * 8 * 512);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + i / 512);
    td0_test::Options options;
    options.choose = [](std::uint32_t, std::uint32_t, std::uint32_t) { return Choice{0, Choice::RAW}; };
    return td0_test::to_td0(raw, {2, 1, 8}, options);
}

std::string refusal(const Bytes& td0) {
    const TrackImage::Built p = dos::images::read_teledisk(td0);
    EXPECT_FALSE(p.image);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    return p.error;
}

TEST_P(DamagedTeleDisk, IsOneClearLine) {
    Bytes td0 = small_td0();
    ASSERT_TRUE(dos::images::read_teledisk(td0).image);
    GetParam().harm(td0);
    EXPECT_NE(refusal(td0).find(GetParam().reason), std::string::npos) << refusal(td0);
}

void fix_header_crc(Bytes& td0) {
    const std::uint16_t crc = dos::images::teledisk_crc(std::span(td0).first(10));
    td0[10] = static_cast<std::uint8_t>(crc);
    td0[11] = static_cast<std::uint8_t>(crc >> 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTeleDisk,
    ::testing::Values(
        Damage{"header_cut", [](Bytes& t) { t.resize(9); },
               "damaged TeleDisk image: its header is cut short"},
        Damage{"header_crc", [](Bytes& t) { t[6] = 3; }, "its header's CRC does not match"},
        Damage{"track_crc", [](Bytes& t) { t[FIRST_TRACK + 3] ^= 1; }, "track 1's header CRC does not match"},
        Damage{"sector_crc", [](Bytes& t) { t[FIRST_SECTOR + 6 + 3 + 100] ^= 1; },
               "track 1, sector 1: its data's CRC does not match"},
        Damage{"cut_in_a_sector", [](Bytes& t) { t.resize(FIRST_SECTOR + 6 + 3 + 100); },
               "track 1, sector 1: its data is cut short"},
        Damage{"track_claims_more_sectors",
               [](Bytes& t) { t.erase(t.end() - 1 - 3 * (6 + 3 + 512), t.end()); },
               "track 2 is cut short in its sectors"},
        Damage{"no_end_mark", [](Bytes& t) { t.pop_back(); }, "it ends before the mark of its last track"},
        Damage{"data_shorter_than_the_sector",
               [](Bytes& t) { t[FIRST_SECTOR + 6] = 2; },  // a block of the method and 1 byte
               "track 1, sector 1: its data does not fill the sector"},
        Damage{"unknown_method", [](Bytes& t) { t[FIRST_SECTOR + 6 + 2] = 3; }, "an unknown method, 3"},
        Damage{"runs_overrun",
               [](Bytes& t) {
                   // Method 2: a run of 2^2 bytes 255 times cannot fit 512.
                   t[FIRST_SECTOR + 6 + 2] = 2;
                   t[FIRST_SECTOR + 6 + 3] = 2;
                   t[FIRST_SECTOR + 6 + 4] = 255;
               },
               "track 1, sector 1: its data overruns the sector"},
        Damage{"advanced_and_cut",
               [](Bytes& t) {
                   Bytes raw(2 * 8 * 512, 0x11);
                   td0_test::Options options;
                   options.advanced = true;
                   t = td0_test::to_td0(raw, {2, 1, 8}, options);
                   t.erase(t.end() - 6, t.end());
               },
               "damaged TeleDisk image: "},
        Damage{"comment_crc",
               [](Bytes& t) {
                   Bytes raw(2 * 8 * 512, 0x11);
                   td0_test::Options options;
                   options.comment = "made by a test";
                   t = td0_test::to_td0(raw, {2, 1, 8}, options);
                   t[FIRST_TRACK + 10 + 3] ^= 1;
               },
               "its comment's CRC does not match"},
        Damage{"old_advanced_compression",
               [](Bytes& t) {
                   t[0] = 't';
                   t[1] = 'd';
                   t[4] = 15;
                   fix_header_crc(t);
               },
               "TeleDisk image of version 1.5 with its old advanced compression, which is not read"},
        Damage{"later_file_of_a_set",
               [](Bytes& t) {
                   t[2] = 1;
                   fix_header_crc(t);
               },
               "TeleDisk image: file 2 of a set of several"}),
    [](const auto& info) { return std::string(info.param.name); });

// Known by its content, whatever its name; write-protected.
TEST(TeleDisk, AFileThatBeginsAsOneIsReadWhateverItsName) {
    const kt_test::ScratchFolder dir;
    const Bytes raw = sample();
    td0_test::Options options;
    options.advanced = true;
    write_file(dir.path() / "disk.img", td0_test::to_td0(raw, FLOPPY_720, options));
    std::string error;
    std::unique_ptr<dos::fat::BlockDevice> td0 =
        dos::images::open_image_device(dir.path() / "disk.img", error, false);
    ASSERT_TRUE(td0) << error;
    EXPECT_FALSE(td0->writable());
    EXPECT_EQ(td0->size(), raw.size());
    EXPECT_TRUE(dos::images::is_teledisk(Bytes{'t', 'd'}));
    EXPECT_FALSE(dos::images::is_teledisk(Bytes{'T', 'd'}));
    EXPECT_EQ(dos::images::read_teledisk(Bytes{0xEB, 0x3C}).error, "not a TeleDisk image");
}

}  // namespace
}  // namespace fat_test
