// The host's copy between two files in the kernel against the loop of reads
// and writes it stands for: the blocks counted, the failure that ended the
// copy and the destination's bytes must be the same wherever the source
// ends, a read of it fails or the destination fills, in whatever block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/files/file_table.h"
#include "dos/host/files/host_file.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos::host {
namespace {

using dos::testing::ScratchFolder;

constexpr std::size_t BLOCK = 0xFFFF;

// A source on a host file whose reads fail from byte `fails` on (the file
// holds no more for the kernel to copy either), offered to the kernel or
// not.
class FailingSource final : public OpenFile {
  public:
    FailingSource(platform::File file, std::optional<std::uint64_t> fails, bool kernel)
        : file_(std::move(file)), fails_(fails), kernel_(kernel) {}

    int reads = 0;

    Result read(std::span<std::uint8_t> buffer) override {
        ++reads;
        const std::uint64_t at = file_.position().value_or(0);
        if (fails_ && at >= *fails_) return {true, ERROR_READ_FAULT};
        const platform::Moved n = file_.read(
            buffer.first(fails_ ? std::min<std::uint64_t>(buffer.size(), *fails_ - at) : buffer.size()));
        if (n.error != platform::Error::None) return {true, ERROR_READ_FAULT};
        return {false, static_cast<std::uint16_t>(n.count)};
    }
    Result write(std::span<const std::uint8_t>) override { return {true, ERROR_ACCESS_DENIED}; }
    SeekResult seek(std::uint8_t, std::int32_t) override { return {true, ERROR_ACCESS_DENIED}; }
    Result close() override { return {false, 0}; }
    [[nodiscard]] platform::File* host_file(bool) override { return kernel_ ? &file_ : nullptr; }

  private:
    platform::File file_;
    std::optional<std::uint64_t> fails_;
    bool kernel_;
};

struct Case {
    std::uint64_t size;                  // the source's length
    std::optional<std::uint64_t> fails;  // where its reads fail
    std::optional<std::uint64_t> room;   // the most the destination takes
};

struct Copied {
    host::BlockCopy result{};
    int reads = 0;
    std::vector<std::uint8_t> dest;
};

// One copy through a file table, in a child process whose limit on file
// sizes stands for a disk that fills.
Copied copy_in_child(const ScratchFolder& folder, const Case& c, bool kernel) {
    std::vector<std::uint8_t> bytes(c.fails ? std::min(c.size, *c.fails) : c.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / BLOCK);
    dos::testing::write_file(folder / "source", bytes);
    const std::filesystem::path dest = folder / "dest";
    const std::filesystem::path report = folder / "report";
    std::filesystem::remove(dest);
    const pid_t child = dos::testing::start_child([&] {
        if (c.room) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*c.room, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        FileTable files;
        auto source = std::make_unique<FailingSource>(
            platform::open_file(folder / "source", platform::Access::Read).file, c.fails, kernel);
        FailingSource& watched = *source;
        const Result from = files.add(std::move(source), OPEN_READ_WRITE, 0);
        const Result to = files.add(
            std::make_unique<HostFile>(
                platform::open_file(dest, platform::Access::ReadWrite, platform::Creation::New).file, false,
                std::make_shared<OpenHostFiles>()),
            OPEN_READ_WRITE, 2);
        if (!from.ok() || !to.ok()) ::_exit(97);
        std::vector<std::uint8_t> buffer(BLOCK);
        const host::BlockCopy r = files.copy_blocks(from.value, to.value, buffer);
        const rlimit no_limit{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &no_limit);  // for the report
        const std::string line = std::to_string(r.blocks) + " " + std::to_string(r.read_failed) + " " +
                                 std::to_string(r.write_failed) + " " + std::to_string(r.error) + " " +
                                 std::to_string(watched.reads);
        dos::testing::write_file(report, line);
        ::_exit(0);
    });
    const dos::testing::ChildEnd end = dos::testing::wait_child(child);
    Copied out;
    if (!end.exited || end.code != 0) {
        out.result.error = 0xDEAD;
        return out;
    }
    const std::string line = dos::testing::read_file(report);
    unsigned long blocks = 0;
    int read_failed = 0, write_failed = 0, error = 0;
    std::sscanf(line.c_str(), "%lu %d %d %d %d", &blocks, &read_failed, &write_failed, &error, &out.reads);
    out.result = {blocks, read_failed != 0, write_failed != 0, static_cast<std::uint16_t>(error)};
    out.dest = kt_test::read_bytes(dest);
    return out;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    const std::uint64_t sizes[] = {0, 1, BLOCK, BLOCK + 1, 3 * BLOCK + 7};
    const std::optional<std::uint64_t> fails[] = {std::nullopt, 0, 1, BLOCK, BLOCK + 5, 2 * BLOCK};
    const std::optional<std::uint64_t> rooms[] = {std::nullopt, 0, 1, BLOCK, BLOCK + 5, 2 * BLOCK + 3};
    for (const std::uint64_t size : sizes)
        for (const std::optional<std::uint64_t> f : fails)
            for (const std::optional<std::uint64_t> room : rooms)
                if (!f || *f < size) all.push_back({size, f, room});
    return all;
}

std::string describe(const Case& c) {
    return std::to_string(c.size) + " bytes" +
           (c.fails ? ", reads fail at " + std::to_string(*c.fails) : "") +
           (c.room ? ", room for " + std::to_string(*c.room) : "");
}

TEST(HostCopyBlocks, TheKernelEndsAsTheLoopOfReadsAndWritesWherever) {
    const ScratchFolder folder("kt-copy-blocks");
    for (const Case& c : cases()) {
        const std::string what = describe(c);
        const Copied loop = copy_in_child(folder, c, false);
        const Copied kernel = copy_in_child(folder, c, true);
        EXPECT_EQ(kernel.result.blocks, loop.result.blocks) << what;
        EXPECT_EQ(kernel.result.read_failed, loop.result.read_failed) << what;
        EXPECT_EQ(kernel.result.write_failed, loop.result.write_failed) << what;
        EXPECT_EQ(kernel.result.error, loop.result.error) << what;
        EXPECT_TRUE(kernel.dest == loop.dest)
            << what << ": " << kernel.dest.size() << " bytes, not " << loop.dest.size();
        // The loop's own outcome, for a copy that meets nothing.
        if (!c.fails && (!c.room || *c.room >= c.size)) {
            EXPECT_EQ(loop.result.blocks, (c.size + BLOCK - 1) / BLOCK) << what;
            EXPECT_FALSE(loop.result.read_failed || loop.result.write_failed) << what;
            EXPECT_EQ(loop.dest.size(), c.size) << what;
            // The kernel moved the data; the program read only the end.
            EXPECT_EQ(kernel.reads, 1) << what;
        }
    }
}

// Devices and a write-protected disk take the loop, with its errors.
TEST(HostCopyBlocks, WhatTheKernelCannotCopyGoesThroughTheLoop) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "a");
    std::filesystem::create_directories(temp / "c");
    const std::string text(100000, 'k');
    dos::testing::write_file(temp / "c" / "SOURCE", text);
    dos::testing::write_file(temp / "a" / "OLD", "old");
    DriveMap drives{{'A', temp / "a"}, {'C', temp / "c"}};
    drives[0].write_protected = true;
    HostMachine m(drives, temp / "c", temp / "prog");
    std::vector<std::uint8_t> buffer(BLOCK);

    const Result source = m.open("C:\\SOURCE", OPEN_READ);
    const Result nul = m.open("C:\\NUL", OPEN_READ_WRITE);
    ASSERT_TRUE(source.ok() && nul.ok());
    const host::BlockCopy to_nul = m.copy_blocks(source.value, nul.value, buffer);
    EXPECT_EQ(to_nul.blocks, 2u);
    EXPECT_FALSE(to_nul.read_failed || to_nul.write_failed);

    ASSERT_TRUE(m.seek(source.value, SEEK_FROM_START, 0).ok());
    const Result protected_file = m.open("A:\\OLD", OPEN_READ_WRITE);
    ASSERT_TRUE(protected_file.ok());
    const host::BlockCopy refused = m.copy_blocks(source.value, protected_file.value, buffer);
    EXPECT_EQ(refused.blocks, 0u);
    EXPECT_TRUE(refused.write_failed);
    EXPECT_EQ(refused.error, ERROR_FAIL_ON_INT24);
    EXPECT_EQ(dos::testing::read_file(temp / "a" / "OLD"), "old");
}

}  // namespace
}  // namespace dos::host
