#include "checktable/file_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checktable/buffered_stream.h"
#include "checktable/file_buffer.h"
#include "dos/host/bulk/split_read.h"
#include "dos/host/host_machine.h"
#include "dos/sim/sim_machine.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace checktable {
namespace {

std::vector<std::uint8_t> counting_bytes(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

using SumFunction = SumResult (*)(BufferedStream&);

SumResult sum_of(dos::SimMachine& sim, const std::vector<std::uint8_t>& bytes, std::size_t buffer_size,
                 SumFunction sum = file_sum) {
    sim.add_file("C:\\F.BIN", bytes);
    std::vector<std::uint8_t> buffer(buffer_size);
    BufferedStream stream(sim, buffer);
    EXPECT_TRUE(stream.open("C:\\F.BIN", dos::OPEN_READ));
    const SumResult result = sum(stream);
    // A failed read leaves the stream in error, which its close reports.
    EXPECT_EQ(stream.close(), !result.read_error);
    return result;
}

struct SumCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint16_t expected;
};

TEST(FileSum, CountsTheLastByteTwiceWhateverTheBufferSize) {
    const std::vector<SumCase> cases = {
        {"abc", {'a', 'b', 'c'}, 0x0189},
        {"one byte", {0x7F}, 0x00FE},
        {"one byte 0xFF", {0xFF}, 0x01FE},
        {"wraps at 16 bits", std::vector<std::uint8_t>(300, 0xFF), 0x2BD3},
        {"last byte 0 gives the plain sum", {0x10, 0x20, 0x30, 0x00}, 0x0060},
        {"empty file", {}, 0x0000},
    };
    for (SumFunction sum : {file_sum, file_sum_bytewise}) {
        // Above 65,535 a host read fills the buffer in more than one DOS read.
        for (std::size_t buffer_size : {1, 2, 7, 512, 4096, 65535, 65536, 262144}) {
            for (const SumCase& c : cases) {
                dos::SimMachine sim;
                const SumResult result = sum_of(sim, c.bytes, buffer_size, sum);
                EXPECT_FALSE(result.read_error) << c.what;
                EXPECT_EQ(result.sum, c.expected) << c.what << ", buffer " << buffer_size;
            }
        }
    }
}

TEST(FileSum, LengthsAroundTheBufferSize) {
    constexpr std::size_t BUFFER = 16;
    for (std::size_t length :
         {BUFFER - 1, BUFFER, BUFFER + 1, 2 * BUFFER, 2 * BUFFER + 1, std::size_t{5000}}) {
        const std::vector<std::uint8_t> bytes = counting_bytes(length);
        std::uint32_t expected = bytes.back();
        for (std::uint8_t b : bytes) {
            expected += b;
        }
        dos::SimMachine sim;
        EXPECT_EQ(sum_of(sim, bytes, BUFFER).sum, static_cast<std::uint16_t>(expected))
            << "length " << length;
    }
}

// The span form against the byte-at-a-time form: lengths around the wide
// adds' 64-byte steps and the buffer, and a read failing at every call.
TEST(FileSum, SpansSumAsOneByteAtATime) {
    for (std::size_t length : {1, 15, 63, 64, 65, 127, 1000, 70000, 200000}) {
        std::vector<std::uint8_t> bytes = counting_bytes(length);
        for (std::size_t i = 0; i < length; i += 3) bytes[i] = static_cast<std::uint8_t>(0xFF - i);
        for (std::size_t buffer_size : {64, 100, 4096, 131072}) {
            // The reads that find data, and the one that finds none: on a
            // machine without bulk paths each refill is one DOS read, of at
            // most 65,535 bytes.
            std::size_t reads = 1;
            for (std::size_t left = length; left > 0; ++reads) {
                left -= std::min({buffer_size, std::size_t{65535}, left});
            }
            for (std::size_t fail_at = 0; fail_at <= reads + 1; ++fail_at) {
                SumResult got[2]{};
                int calls[2]{};
                int n = 0;
                for (SumFunction sum : {file_sum, file_sum_bytewise}) {
                    dos::SimMachine sim;
                    if (fail_at > 0) sim.fail_nth(dos::Op::Read, static_cast<int>(fail_at), 0x1F);
                    got[n] = sum_of(sim, bytes, buffer_size, sum);
                    calls[n++] = sim.calls(dos::Op::Read);
                }
                const std::string what = "length " + std::to_string(length) + ", buffer " +
                                         std::to_string(buffer_size) + ", failing read " +
                                         std::to_string(fail_at);
                EXPECT_EQ(got[0].read_error, got[1].read_error) << what;
                EXPECT_EQ(got[0].read_error, fail_at > 0 && fail_at <= reads) << what;
                if (!got[0].read_error) {
                    EXPECT_EQ(got[0].sum, got[1].sum) << what;
                }
                EXPECT_EQ(calls[0], calls[1]) << what;
            }
        }
    }
}

TEST(FileSum, ARunningSumStartsFromZeroForEveryFile) {
    // The read variable is not carried over: an empty file after a full one
    // still sums to 0.
    dos::SimMachine sim;
    EXPECT_EQ(sum_of(sim, {0x41, 0x42}, 8).sum, 0x41 + 0x42 + 0x42);
    EXPECT_EQ(sum_of(sim, {}, 8).sum, 0);
}

TEST(FileSum, ALargeHostFileSumsTheSameReadInParts) {
    // Large enough for four readers, with a short last block and a last
    // byte that shows whether it was counted twice; summed from the start
    // and from behind what a few single bytes read ahead.
    const std::size_t size = 4 * static_cast<std::size_t>(dos::host::PART_FROM) + 3 * FILE_BUFFER_SIZE + 17;
    std::vector<std::uint8_t> bytes = counting_bytes(size);
    bytes.back() = 0xC5;
    const kt_test::ScratchFolder temp;
    std::filesystem::create_directories(temp / "c");
    kt_test::write_file(temp / "c" / "BIG.DAT", bytes);
    dos::HostMachine host(dos::DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
    for (const std::size_t taken_first : {std::size_t{0}, std::size_t{5}}) {
        const auto buffer = std::make_unique<FileBuffer>();
        BufferedStream stream(host, buffer->bytes);
        ASSERT_TRUE(stream.open("C:\\BIG.DAT", dos::OPEN_READ));
        std::uint8_t byte = 0;
        for (std::size_t i = 0; i < taken_first; ++i) ASSERT_TRUE(stream.get(byte));
        std::uint32_t expected = bytes.back();
        for (std::size_t i = taken_first; i < size; ++i) expected += bytes[i];
        const SumResult result = file_sum(stream);
        EXPECT_FALSE(result.read_error) << taken_first;
        EXPECT_EQ(result.sum, static_cast<std::uint16_t>(expected)) << taken_first;
        EXPECT_TRUE(stream.eof());
        EXPECT_TRUE(stream.close());
    }
}

TEST(FileSum, AReadErrorEndsTheSum) {
    dos::SimMachine sim;
    sim.add_file("C:\\F.BIN", counting_bytes(100));
    std::vector<std::uint8_t> buffer(16);
    BufferedStream stream(sim, buffer);
    ASSERT_TRUE(stream.open("C:\\F.BIN", dos::OPEN_READ));
    sim.fail_nth(dos::Op::Read, 3, 0x1F);
    const SumResult result = file_sum(stream);
    EXPECT_TRUE(result.read_error);
    EXPECT_TRUE(stream.error());
    EXPECT_FALSE(stream.eof());
    EXPECT_EQ(sim.calls(dos::Op::Read), 3);
}

TEST(BufferedStream, EndOfFileOnlyAfterAReadThatFindsNothing) {
    dos::SimMachine sim;
    sim.add_file("C:\\F.BIN", std::vector<std::uint8_t>{1, 2, 3, 4});
    std::vector<std::uint8_t> buffer(4);
    BufferedStream stream(sim, buffer);
    ASSERT_TRUE(stream.open("C:\\F.BIN", dos::OPEN_READ));
    std::vector<std::uint8_t> got(4);
    EXPECT_EQ(stream.read(got), 4u);
    EXPECT_FALSE(stream.eof());
    std::uint8_t byte = 9;
    EXPECT_FALSE(stream.get(byte));
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(byte, 9);
    // A seek clears it again.
    ASSERT_TRUE(stream.seek(dos::SEEK_FROM_START, 2).ok());
    EXPECT_FALSE(stream.eof());
    EXPECT_TRUE(stream.get(byte));
    EXPECT_EQ(byte, 3);
}

TEST(BufferedStream, WritesLandWhereTheReaderStands) {
    dos::SimMachine sim;
    sim.add_file("C:\\F.BIN", std::string_view("0123456789"));
    std::vector<std::uint8_t> buffer(4);
    BufferedStream stream(sim, buffer);
    ASSERT_TRUE(stream.open("C:\\F.BIN", dos::OPEN_READ_WRITE));
    std::vector<std::uint8_t> got(3);
    ASSERT_EQ(stream.read(got), 3u);  // the buffer has read ahead to 4
    const std::vector<std::uint8_t> xy = {'X', 'Y'};
    stream.write(xy);
    ASSERT_EQ(stream.seek(dos::SEEK_FROM_CURRENT, 1).position, 6u);
    stream.write(xy);
    stream.write(xy);  // past the end: the file grows
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(sim.file_text("C:\\F.BIN"), "012XY5XYXY");
}

TEST(BufferedStream, AShortWriteIsAnError) {
    dos::SimMachine sim;
    sim.fill_disk_after('C', 5);
    std::vector<std::uint8_t> buffer(4);
    BufferedStream stream(sim, buffer);
    ASSERT_TRUE(stream.create("C:\\F.BIN"));
    stream.write(std::vector<std::uint8_t>(12, 'a'));  // the second block of 4 is cut short
    EXPECT_TRUE(stream.error());
    EXPECT_FALSE(stream.close());
}

}  // namespace
}  // namespace checktable
