// CopyQM images: what libdsk's dsktrans writes reads back as the raw image
// it came from, and so does the tests' own writer (literal and repeated
// runs, a comment, only the cylinders in use), which libdsk reads back to
// the same sectors; cylinders left out are read errors; damage is one
// clear line.
#include "dos/host/drives/images/copyqm_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/format.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

using dos::images::TrackImage;

struct CqmOptions {
    std::uint32_t used_cylinders = 80;  // of the disk's 80, stored
    std::string comment;
    std::size_t longest_literal = 32767;
};

// The tests' own CopyQM writer for a 1.44 MB disk: runs of four or more
// equal bytes repeated, the rest literal.
Bytes to_cqm(const Bytes& raw, const CqmOptions& o = {}) {
    Bytes header(133, 0);
    header[0] = 'C';
    header[1] = 'Q';
    header[2] = 0x14;
    put_le(header, 3, 512, 2);
    put_le(header, 0x0B, 2880, 2);
    put_le(header, 0x10, 18, 2);
    put_le(header, 0x12, 2, 2);
    header[0x59] = 1;  // high density
    header[0x5A] = static_cast<std::uint8_t>(o.used_cylinders);
    header[0x5B] = 80;
    put_le(header, 0x6F, static_cast<std::uint32_t>(o.comment.size()), 2);
    const Bytes data(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(o.used_cylinders * 36 * 512));
    put_le(header, 0x5C, dos::images::copyqm_crc(data), 4);
    header[0x84] = static_cast<std::uint8_t>(-std::accumulate(header.begin(), header.end(), 0u));
    Bytes out;
    out.reserve(header.size() + o.comment.size() + data.size());
    out.insert(out.end(), header.begin(), header.end());
    for (const char c : o.comment) out.push_back(static_cast<std::uint8_t>(c));
    std::size_t literal_from = 0;
    const auto literal_up_to = [&](std::size_t end) {
        while (literal_from < end) {
            const std::size_t n = std::min(end - literal_from, o.longest_literal);
            Bytes count(2);
            put_le(count, 0, static_cast<std::uint32_t>(n), 2);
            out.insert(out.end(), count.begin(), count.end());
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literal_from),
                       data.begin() + static_cast<std::ptrdiff_t>(literal_from + n));
            literal_from += n;
        }
    };
    for (std::size_t at = 0; at < data.size();) {
        std::size_t n = 1;
        while (at + n < data.size() && n < 32768 && data[at + n] == data[at]) ++n;
        if (n < 4) {
            at += n;
            continue;
        }
        literal_up_to(at);
        Bytes count(2);
        put_le(count, 0, static_cast<std::uint32_t>(-static_cast<std::int32_t>(n)), 2);
        out.insert(out.end(), count.begin(), count.end());
        out.push_back(data[at]);
        at += n;
        literal_from = at;
    }
    literal_up_to(data.size());
    return out;
}

// A 1.44 MB floppy with a file of varied bytes, one of zeros and a small one.
Bytes sample() {
    Mounted m = mount_bytes(dos::fat::format_floppy(dos::fat::FORMAT_1440K, "CQMTEST", 4));
    EXPECT_EQ(put(*m.volume, {}, "VARIED.BIN", pattern(40000, 5)), 0);
    EXPECT_EQ(put(*m.volume, {}, "ZEROS.BIN", Bytes(5000, 0)), 0);
    EXPECT_EQ(put(*m.volume, {}, "SMALL.TXT", pattern(10, 9)), 0);
    return m.device->bytes();
}

Bytes whole(TrackImage& image) {
    Bytes back(image.size());
    EXPECT_TRUE(image.read(0, back));
    return back;
}

std::unique_ptr<TrackImage> parsed(const Bytes& cqm) {
    TrackImage::Built p = dos::images::read_copyqm(cqm);
    EXPECT_TRUE(p.image) << p.error;
    return std::move(p.image);
}

TEST(CopyQm, WhatDsktransWritesReadsBackAsTheRawImage) {
    if (const std::string why = lacking({"dsktrans"}); !why.empty()) GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const Bytes raw = sample();
    write_file(tmp.path() / "raw.img", raw);
    const Tool made =
        run_tool(tool_path("dsktrans"), {"-itype", "raw", (tmp.path() / "raw.img").string(), "-otype",
                                         "copyqm", (tmp.path() / "disk.cqm").string()});
    ASSERT_EQ(made.status, 0) << made.out;
    std::unique_ptr<TrackImage> image = parsed(read_bytes(tmp.path() / "disk.cqm"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(whole(*image) == raw);
}

TEST(CopyQm, TheTestsOwnWriterReadsBackAsLibdskReadsIt) {
    kt_test::ScratchFolder tmp;
    const Bytes raw = sample();
    CqmOptions options;
    options.comment = std::string("Korval Thrane disk 1\0", 21);
    options.longest_literal = 700;  // literal runs that cross sectors
    const Bytes cqm = to_cqm(raw, options);
    std::unique_ptr<TrackImage> image = parsed(cqm);
    ASSERT_TRUE(image);
    EXPECT_TRUE(whole(*image) == raw);
    if (const std::string why = lacking({"dsktrans"}); !why.empty()) GTEST_SKIP() << why;
    write_file(tmp.path() / "in.cqm", cqm);
    const Tool back = run_tool(tool_path("dsktrans"), {"-itype", "copyqm", (tmp.path() / "in.cqm").string(),
                                                       "-otype", "raw", (tmp.path() / "out.img").string()});
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_TRUE(read_bytes(tmp.path() / "out.img") == raw);
}

// CopyQM stores only the cylinders in use: the rest are read errors, the
// files read on.
TEST(CopyQm, CylindersLeftOutAreReadErrors) {
    const Bytes raw = sample();
    CqmOptions options;
    options.used_cylinders = 4;
    std::unique_ptr<TrackImage> image = parsed(to_cqm(raw, options));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), raw.size());
    Bytes sector(512);
    EXPECT_TRUE(image->read((4 * 36 - 1) * 512, sector));
    EXPECT_FALSE(image->read(4 * 36 * 512, sector));
    dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(image));
    ASSERT_TRUE(v.volume) << v.error;
    EXPECT_TRUE(slurp(*v.volume, {}, "VARIED.BIN").value == pattern(40000, 5));
    EXPECT_EQ(v.volume->create(dos::fat::Dir{}, "NEW.TXT", 0).error, dos::ERROR_WRITE_PROTECT);
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> harm;
    const char* reason;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedCopyQm : public ::testing::TestWithParam<Damage> {};

// The header's checksum made right again after a change.
void resum(Bytes& c) {
    c[0x84] = 0;
    c[0x84] = static_cast<std::uint8_t>(-std::accumulate(c.begin(), c.begin() + 133, 0u));
}

TEST_P(DamagedCopyQm, IsOneClearLine) {
    static const Bytes raw = sample();
    CqmOptions four;
    four.used_cylinders = 4;
    Bytes cqm = to_cqm(raw, four);
    ASSERT_TRUE(dos::images::read_copyqm(cqm).image);
    GetParam().harm(cqm);
    const TrackImage::Built p = dos::images::read_copyqm(cqm);
    EXPECT_FALSE(p.image);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
    EXPECT_NE(p.error.find(GetParam().reason), std::string::npos) << p.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCopyQm,
                         ::testing::Values(Damage{"header_cut", [](Bytes& c) { c.resize(100); },
                                                  "damaged CopyQM image: its header is cut short"},
                                           Damage{"header_checksum", [](Bytes& c) { c[0x20] ^= 1; },
                                                  "its header's checksum does not match"},
                                           Damage{"data_crc", [](Bytes& c) { c[c.size() - 1] ^= 1; },
                                                  "its data's CRC does not match"},
                                           Damage{"cut", [](Bytes& c) { c.erase(c.end() - 3000, c.end()); },
                                                  "damaged CopyQM image: its data"},
                                           Damage{"past_the_disk",
                                                  [](Bytes& c) {
                                                      c[0x5B] = 4;  // 4 cylinders in all, and a run more
                                                      resum(c);
                                                      c.insert(c.end(), {0x00, 0x80, 0x00});
                                                  },
                                                  "its data runs past the end of the disk"},
                                           Damage{"odd_sector_size",
                                                  [](Bytes& c) {
                                                      c[3] = 0x10;
                                                      resum(c);
                                                  },
                                                  "it has sectors of 528 bytes"},
                                           Damage{"three_heads",
                                                  [](Bytes& c) {
                                                      c[0x12] = 3;
                                                      resum(c);
                                                  },
                                                  "its header describes no floppy"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Known by its content, whatever its name; write-protected.
TEST(CopyQm, AFileThatBeginsAsOneIsReadWhateverItsName) {
    const kt_test::ScratchFolder dir;
    const Bytes raw = sample();
    write_file(dir.path() / "disk.img", to_cqm(raw));
    std::string error;
    std::unique_ptr<dos::fat::BlockDevice> cqm =
        dos::images::open_image_device(dir.path() / "disk.img", error, false);
    ASSERT_TRUE(cqm) << error;
    EXPECT_FALSE(cqm->writable());
    EXPECT_EQ(cqm->size(), raw.size());
    EXPECT_FALSE(dos::images::is_copyqm(Bytes{'C', 'Q', 0x13}));
    EXPECT_EQ(dos::images::read_copyqm(Bytes{0xEB, 0x3C}).error, "not a CopyQM image");
}

}  // namespace
}  // namespace fat_test
