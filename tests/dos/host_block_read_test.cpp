// The host's block reads: a file's bytes in one call however many, the
// read of 3Fh's rules otherwise (a write-only handle, a closed one, the NUL
// device).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dos/host/host_machine.h"
#include "tests/dos/host_test_support.h"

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
    const Machine::BlockRead first = m.read_block(opened.value, got);
    ASSERT_FALSE(first.carry);
    EXPECT_EQ(first.count, got.size());
    const Machine::BlockRead second = m.read_block(opened.value, got);
    ASSERT_FALSE(second.carry);
    EXPECT_EQ(second.count, bytes.size() - got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1000, bytes.begin() + (1 << 18)));
    const Machine::BlockRead last = m.read_block(opened.value, got);
    EXPECT_FALSE(last.carry);
    EXPECT_EQ(last.count, 0u);
    EXPECT_TRUE(m.close(opened.value).ok());
}

TEST(HostBlockRead, FailsWhereTheDosReadFails) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "c");
    HostMachine m(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "prog");
    std::vector<std::uint8_t> buffer(1 << 17);
    const Result made = m.create("C:\\NEW.DAT", 0);
    ASSERT_TRUE(made.ok());
    const Result write_only = m.open("C:\\NEW.DAT", OPEN_WRITE);
    ASSERT_TRUE(write_only.ok());
    const Machine::BlockRead denied = m.read_block(write_only.value, buffer);
    EXPECT_TRUE(denied.carry);
    EXPECT_EQ(denied.count, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(m.close(write_only.value).ok());
    const Machine::BlockRead closed = m.read_block(write_only.value, buffer);
    EXPECT_TRUE(closed.carry);
    EXPECT_EQ(closed.count, ERROR_INVALID_HANDLE);
    // The NUL device reads nothing, as 3Fh on it does.
    const Result nul = m.open("C:\\NUL", OPEN_READ);
    ASSERT_TRUE(nul.ok());
    const Machine::BlockRead none = m.read_block(nul.value, buffer);
    EXPECT_FALSE(none.carry);
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(m.close(made.value).ok());
}

}  // namespace
}  // namespace dos
