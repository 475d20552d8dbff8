#include "install/extraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/sim/forwarding_machine.h"
#include "install/file_services.h"
#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"
#include "tests/install/packed_files.h"

namespace install {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::exit_code_of;
using testing::InstallTest;
using testing::korval_dat;
using testing::literal_stream;

// The machine the stage runs on, keeping the size of every write to a
// file (the console's writes are in the SimMachine's own log).
class WriteLog final : public dos::ForwardingMachine {
  public:
    using ForwardingMachine::ForwardingMachine;
    std::vector<std::size_t> file_writes;

    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        if (handle != dos::HANDLE_STDOUT) file_writes.push_back(bytes.size());
        return ForwardingMachine::write(handle, bytes);
    }
};

Bytes long_repeats(std::size_t total, std::uint8_t value) {
    Bytes s = {0x00, 0x00};
    while (total > 0) {
        const std::size_t n = std::min<std::size_t>(total, 16383);
        s.insert(s.end(), {static_cast<std::uint8_t>(0xC0 + (n >> 8)), static_cast<std::uint8_t>(n), value});
        total -= n;
    }
    return s;
}

class ExtractionTest : public InstallTest {
  protected:
    WriteLog log{machine};
    Context stage{log, data, layout, buffers, unpacker};

    void SetUp() override {
        machine.add_drive('C');
        machine.set_current('C');
        enter_file_stage();
    }

    // The unpacking stage as the main sequence runs it; the exit code when
    // it ended the program.
    std::optional<int> unpack(const Bytes& dat) {
        machine.add_file("C:\\KORVAL.DAT", dat);
        return exit_code_of([&] {
            const std::uint16_t packed = open_file(stage, layout.name_dat);
            locate_packed_stream(stage, packed);
            const std::uint16_t output = create_file(stage, layout.name_lff);
            log.file_writes.clear();
            extract_packed_file(stage, packed, output);
            close_file(stage, output);
        });
    }

    Bytes lff() const { return machine.file("C:\\KORVAL.LFF").value_or(Bytes{0xEE}); }
    std::string marks() const { return machine.console(); }
    static std::string mark_times(std::size_t n) { return std::string(n, '\xFE'); }
};

TEST_F(ExtractionTest, FindsTheStreamThroughTheLocatorWord) {
    const Bytes stream = {0x00, 0x00, 0x03, 0x61, 0x62, 0x63, 0x00};
    struct Case {
        std::uint16_t w;
        std::uint32_t p;
    };
    // W = 4,095 puts the field at 65,528; larger words wrap in 16 bits.
    const Case cases[] = {{0, 12}, {3, 200}, {4095, 65532}, {4095, 70000}, {0xF000, 12}, {0x1000, 300}};
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.add_drive('C');
        sim.set_current('C');
        sim.add_file("C:\\KORVAL.DAT", korval_dat(c.w, c.p, stream));
        Context local{sim, data, layout, buffers, unpacker};
        const std::uint16_t packed = open_file(local, layout.name_dat);
        locate_packed_stream(local, packed);
        const std::uint16_t output = create_file(local, layout.name_lff);
        extract_packed_file(local, packed, output);
        close_file(local, output);
        EXPECT_EQ(sim.file_text("C:\\KORVAL.LFF"), "abc") << c.w << " " << c.p;
    }
}

TEST_F(ExtractionTest, OneMarkBeforeEveryReadAndWritesPerChunk) {
    // 40,000 raw bytes: a full chunk and a short one, then the read that
    // finds nothing after the stream's last byte, its end code.
    Bytes data(39990);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
    const Bytes stream = literal_stream(data);
    ASSERT_EQ(unpack(korval_dat(0, 12, stream)), std::nullopt);
    EXPECT_EQ(lff(), data);
    EXPECT_EQ(marks(), mark_times(3));
    // The first chunk holds the header, two length fields and 32,762 data
    // bytes; the second the rest.
    EXPECT_EQ(log.file_writes, (std::vector<std::size_t>{32762, 39990 - 32762}));
}

TEST_F(ExtractionTest, OutputBeyondTheWindowIsWrittenAsItFills) {
    Bytes stream = long_repeats(300000, 0x41);
    stream.push_back(0x00);
    ASSERT_EQ(unpack(korval_dat(0, 12, stream)), std::nullopt);
    EXPECT_EQ(lff(), Bytes(300000, 0x41));
    std::vector<std::size_t> expected(9, 32768);
    expected.push_back(300000 - 9 * 32768);
    EXPECT_EQ(log.file_writes, expected);
    EXPECT_EQ(marks(), mark_times(2));
}

TEST_F(ExtractionTest, AChunkThatYieldsNothingWritesZeroBytes) {
    // The whole first chunk is a header and repeats of length 0.
    Bytes stream = {0x00, 0x00};
    while (stream.size() < 32768) stream.insert(stream.end(), {0xC0, 0x00, 0x41});
    ASSERT_EQ(stream.size(), 32768u);
    stream.insert(stream.end(), {0x02, 0x61, 0x62, 0x00});
    ASSERT_EQ(unpack(korval_dat(0, 12, stream)), std::nullopt);
    EXPECT_EQ(lff(), (Bytes{0x61, 0x62}));
    EXPECT_EQ(log.file_writes, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(marks(), mark_times(3));
}

const std::string BAD_PACKED = dialogue::framed(dialogue::bad_packed("KORVAL.DAT"));

TEST_F(ExtractionTest, DamageEndsWithTheBadPackedDataError) {
    struct Case {
        const char* name;
        Bytes dat;
        Bytes lff;
    };
    const Case cases[] = {
        {"header of 3 bytes", {0x00, 0x00, 0x00}, {}},
        {"stream offset field cut short", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00}, {}},
        // Without its end code a stream may be cut anywhere.
        {"stream offset at the end of the file", korval_dat(0, 12, {}, 12), {}},
        {"stream offset past the end of the file", korval_dat(0, 100000, {}, 12), {}},
        {"stream cut between two constructs",
         korval_dat(0, 12, {0x00, 0x00, 0x02, 0x61, 0x62}),
         {0x61, 0x62}},
        {"stream cut after a block break", korval_dat(0, 12, {0x00, 0x00, 0x01, 0x61, 0x80}), {0x61}},
        {"stream ends inside a block header", korval_dat(0, 12, {0x02, 0xFF, 0x90, 0x61}), {}},
        {"stream ends after an escape byte",
         korval_dat(0, 12, {0x01, 0xFF, 0x90, 0x61, 0x62, 0x03, 0x90, 0xFF}),
         {0x61, 0x62}},
        {"stream ends inside a run", korval_dat(0, 12, {0x00, 0x00, 0x05, 0x61, 0x62}), {0x61, 0x62}},
        {"stream ends before a repeat's value", korval_dat(0, 12, {0x00, 0x00, 0xC1, 0x00}), {}},
        {"self-referencing redefinition",
         korval_dat(0, 12, {0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x02, 0x41, 0x42, 0x90, 0x00}),
         {0x41, 0x42}},
    };
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.add_drive('C');
        sim.set_current('C');
        sim.add_file("C:\\KORVAL.DAT", c.dat);
        Context local{sim, data, layout, buffers, unpacker};
        const auto code = exit_code_of([&] {
            const std::uint16_t packed = open_file(local, layout.name_dat);
            locate_packed_stream(local, packed);
            const std::uint16_t output = create_file(local, layout.name_lff);
            extract_packed_file(local, packed, output);
        });
        EXPECT_EQ(code, 2) << c.name;
        const std::string console = sim.console();
        ASSERT_GE(console.size(), BAD_PACKED.size()) << c.name;
        EXPECT_EQ(console.substr(console.size() - BAD_PACKED.size()), BAD_PACKED) << c.name;
        EXPECT_EQ(sim.file("C:\\KORVAL.LFF").value_or(Bytes{}), c.lff) << c.name;
    }
}

TEST_F(ExtractionTest, ALoopThroughRightHalvesStopsInsteadOfWritingForever) {
    // 0x91 = (x, 0x90) and 0x90 = (y, 0x91): each byte of output comes
    // from a right half, so the loop needs no stack to run forever.
    const Bytes stream = {0x03, 0xFE, 0x90, 0x61, 0x62, 0x91, 0x78, 0x90, 0x90, 0x79, 0x91, 0xC0, 0xFF, 0x90};
    EXPECT_EQ(unpack(korval_dat(0, 12, stream)), 2);
    EXPECT_EQ(marks(), "\xFE" + BAD_PACKED);
    EXPECT_LE(lff().size(), 512u);
}

TEST_F(ExtractionTest, AFullDiskIsAWriteErrorOnTheOutput) {
    machine.fill_disk_after('C', 70000);
    Bytes stream = long_repeats(100000, 0x41);
    stream.push_back(0x00);
    EXPECT_EQ(unpack(korval_dat(0, 12, stream)), 2);
    EXPECT_EQ(marks(), "\xFE" + dialogue::framed(dialogue::write_error("KORVAL.LFF")));
}

}  // namespace
}  // namespace install
