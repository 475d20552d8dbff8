// The host's block reads: a file's bytes in one call however many, the
// read of 3Fh's rules otherwise (a write-only handle, a closed one, the NUL
// device), and a read to the end that may take a large file in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos/host/bulk/split_read.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

using testing::ScratchFolder;

TEST(HostBlockRead, AFileComesWholeInOneCallThenNothing) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "c");
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 512);
    testing::write_file(temp / "c" / "BIG.DAT", bytes);
    HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
    const Result opened = m.open("C:\\BIG.DAT", OPEN_READ);
    ASSERT_TRUE(opened.ok());
    std::vector<std::uint8_t> got(1 << 18);
    const host::BlockRead first = m.read_block(opened.value, got);
    ASSERT_FALSE(first.carry);
    EXPECT_EQ(first.count, got.size());
    const host::BlockRead second = m.read_block(opened.value, got);
    ASSERT_FALSE(second.carry);
    EXPECT_EQ(second.count, bytes.size() - got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1000, bytes.begin() + (1 << 18)));
    const host::BlockRead last = m.read_block(opened.value, got);
    EXPECT_FALSE(last.carry);
    EXPECT_EQ(last.count, 0u);
    EXPECT_TRUE(m.close(opened.value).ok());
}

// Puts every block back where it came from and notes which thread gave it.
class Reassembly final : public host::BlockSink {
  public:
    explicit Reassembly(std::size_t size) : bytes(size), written(size) {}
    void take(std::uint64_t offset, std::span<const std::uint8_t> block) override {
        const std::lock_guard<std::mutex> hold(lock);
        if (first_take) std::exchange(first_take, nullptr)();
        threads.insert(std::this_thread::get_id());
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (offset + i >= bytes.size()) {
                ++outside;
                continue;
            }
            bytes[offset + i] = block[i];
            ++written[offset + i];
        }
    }
    std::vector<std::uint8_t> bytes;
    std::vector<int> written;
    std::set<std::thread::id> threads;
    std::size_t outside = 0;
    std::mutex lock;
    // Run once, when the first block comes.
    std::function<void()> first_take;
};

TEST(HostReadToEnd, EveryByteOnceFromThePositionOnWhateverTheSize) {
    const std::size_t block = 1 << 18;
    const std::size_t two = 2 * static_cast<std::size_t>(host::PART_FROM);
    struct Case {
        std::size_t size;
        std::size_t position;
    };
    // One pass; just short of two parts and at two; as many parts as the
    // processors allow, meeting behind a block, with a short one at the
    // end; a start off a block.
    for (const Case c : {Case{0, 0}, Case{1000, 10}, Case{two - 1, 0}, Case{two, 0},
                         Case{2 * two + 3 * block + 17, 0}, Case{two + 5 * block, 4097}}) {
        ScratchFolder temp;
        std::filesystem::create_directories(temp / "c");
        std::vector<std::uint8_t> file(c.size);
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 29 + i / 4096);
        testing::write_file(temp / "c" / "BIG.DAT", file);
        HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
        const Result opened = m.open("C:\\BIG.DAT", OPEN_READ);
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(m.seek(opened.value, SEEK_FROM_START, static_cast<std::int32_t>(c.position)).ok());
        std::vector<std::uint8_t> buffer(block);
        Reassembly sink(c.size - c.position);
        const host::BlockRead r = m.read_to_end(opened.value, buffer, sink);
        const std::string what = "size " + std::to_string(c.size) + " from " + std::to_string(c.position);
        ASSERT_FALSE(r.carry) << what;
        EXPECT_EQ(r.count, c.size - c.position) << what;
        EXPECT_EQ(sink.outside, 0u) << what;
        EXPECT_TRUE(std::all_of(sink.written.begin(), sink.written.end(), [](int n) { return n == 1; })) << what;
        EXPECT_TRUE(std::equal(sink.bytes.begin(), sink.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(c.position)))
            << what;
        // A reader a part, each on a thread of its own.
        EXPECT_EQ(sink.threads.size(), c.size > c.position ? host::readers_for(c.size - c.position) : 0u) << what;
        // The handle stands at the end: a read there finds nothing.
        const SeekResult where = m.seek(opened.value, SEEK_FROM_CURRENT, 0);
        EXPECT_EQ(where.position, c.size) << what;
        EXPECT_EQ(m.read_block(opened.value, buffer).count, 0u) << what;
        EXPECT_TRUE(m.close(opened.value).ok());
    }
}

TEST(HostReadToEnd, AFileThatChangesUnderTheReadNeverGivesMixedBytes) {
    const std::size_t size = 4 * static_cast<std::size_t>(host::PART_FROM) + 1000;
    const std::size_t grown = 777;
    for (const bool grows : {true, false}) {
        ScratchFolder temp;
        std::filesystem::create_directories(temp / "c");
        const std::filesystem::path file = temp / "c" / "BIG.DAT";
        std::vector<std::uint8_t> bytes(size + grown);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 8192);
        testing::write_file(file, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size));
        HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
        const Result opened = m.open("C:\\BIG.DAT", OPEN_READ);
        ASSERT_TRUE(opened.ok());
        std::vector<std::uint8_t> buffer(1 << 18);
        Reassembly sink(bytes.size());
        sink.first_take = [&] {
            if (grows) {
                std::ofstream(file, std::ios::binary | std::ios::app)
                    .write(reinterpret_cast<const char*>(bytes.data() + size), static_cast<std::streamsize>(grown));
            } else {
                std::filesystem::resize_file(file, 0);
            }
        };
        const host::BlockRead r = m.read_to_end(opened.value, buffer, sink);
        if (grows) {
            // Read on to the new end.
            ASSERT_FALSE(r.carry);
            EXPECT_EQ(r.count, bytes.size());
        } else if (r.carry) {
            // Cut before the last part: the bytes read behind the cut follow nothing.
            EXPECT_EQ(r.count, ERROR_ACCESS_DENIED);
            EXPECT_TRUE(m.close(opened.value).ok());
            continue;
        }
        // Whatever the read gives as done is the file's start, each byte once.
        ASSERT_LE(r.count, bytes.size());
        EXPECT_TRUE(std::equal(sink.bytes.begin(), sink.bytes.begin() + static_cast<std::ptrdiff_t>(r.count),
                               bytes.begin()))
            << grows;
        EXPECT_TRUE(std::all_of(sink.written.begin(), sink.written.begin() + static_cast<std::ptrdiff_t>(r.count),
                                [](int n) { return n == 1; }))
            << grows;
        EXPECT_TRUE(m.close(opened.value).ok());
    }
}

// Both block reads fail where 3Fh fails: a write-only handle, a closed
// one; the NUL device reads nothing, as 3Fh on it does.
TEST(HostBlockRead, BothReadsFailWhereTheDosReadFails) {
    for (const bool to_end : {false, true}) {
        ScratchFolder temp;
        std::filesystem::create_directories(temp / "c");
        HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
        std::vector<std::uint8_t> buffer(1 << 17);
        Reassembly sink(0);
        const auto read = [&](std::uint16_t handle) {
            return to_end ? m.read_to_end(handle, buffer, sink) : m.read_block(handle, buffer);
        };
        const Result made = m.create("C:\\NEW.DAT", 0);
        ASSERT_TRUE(made.ok());
        const Result write_only = m.open("C:\\NEW.DAT", OPEN_WRITE);
        ASSERT_TRUE(write_only.ok());
        const host::BlockRead denied = read(write_only.value);
        EXPECT_TRUE(denied.carry) << to_end;
        EXPECT_EQ(denied.count, ERROR_ACCESS_DENIED) << to_end;
        EXPECT_TRUE(m.close(write_only.value).ok());
        const host::BlockRead closed = read(write_only.value);
        EXPECT_TRUE(closed.carry) << to_end;
        EXPECT_EQ(closed.count, ERROR_INVALID_HANDLE) << to_end;
        const Result nul = m.open("C:\\NUL", OPEN_READ);
        ASSERT_TRUE(nul.ok());
        const host::BlockRead none = read(nul.value);
        EXPECT_FALSE(none.carry) << to_end;
        EXPECT_EQ(none.count, 0u) << to_end;
        EXPECT_TRUE(sink.threads.empty()) << to_end;
        EXPECT_TRUE(m.close(made.value).ok());
    }
}

}  // namespace
}  // namespace dos
