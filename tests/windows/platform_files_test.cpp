// The platform seam's files on Windows: names with blanks and letters
// beyond ASCII, paths past the old limit of 260, replacement in one step,
// locks that bar other writers but no reader, free space, the program's
// own path and the environment in UTF-8.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "dos/host/platform/file.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/process.h"
#include "dos/host/platform/utf8_path.h"
#include "tests/windows/scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace dos::host::platform;
namespace platform = dos::host::platform;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string read_all(const fs::path& path) {
    Opened opened = open_file(path, Access::Read);
    EXPECT_TRUE(opened.file.is_open()) << opened.reason;
    std::array<std::uint8_t, 4096> buffer{};
    const Moved n = opened.file.read(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.data()), n.count);
}

void write_new(const fs::path& path, const std::string& text) {
    Opened made = open_file(path, Access::Write, Creation::New);
    ASSERT_TRUE(made.file.is_open()) << made.reason;
    EXPECT_EQ(made.file.write(bytes_of(text)).count, text.size());
    EXPECT_TRUE(made.file.close());
}

TEST(WindowsFiles, NamesWithBlanksAndNonAsciiLettersAndLongPaths) {
    const kt_test::WindowsScratch scratch;
    // 300 characters and more: past MAX_PATH.
    fs::path deep = scratch.path();
    for (int i = 0; i < 8; ++i) {
        deep /= path_from_utf8("Ordner mit Leerzeichen und \xC3\xBC " + std::string(12, 'x'));
        ASSERT_EQ(make_directory(deep), Error::None) << i;
    }
    ASSERT_GT(deep.native().size(), 300u);
    const fs::path file = deep / path_from_utf8("K\xC3\xB6rval Spiel.dat");
    write_new(file, "bytes");
    EXPECT_EQ(read_all(file), "bytes");

    const std::optional<Status> st = platform::status(file);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->kind, Kind::File);
    EXPECT_EQ(st->size, 5u);
    const std::vector<std::string> names = list_names(deep);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "K\xC3\xB6rval Spiel.dat");
    const std::optional<fs::path> real = platform::canonical(file);
    ASSERT_TRUE(real);
    EXPECT_EQ(utf8_of(real->filename()), "K\xC3\xB6rval Spiel.dat");
    EXPECT_EQ(open_file(file, Access::Write, Creation::New).error, Error::Exists);
    EXPECT_EQ(remove_file(file), Error::None);
    EXPECT_EQ(open_file(file, Access::Read).error, Error::NotFound);
}

TEST(WindowsFiles, ARenameReplacesTheOldFileInOneStep) {
    const kt_test::WindowsScratch scratch;
    write_new(scratch.path() / "old.bin", "old");
    write_new(scratch.path() / "new.tmp", "new");
    EXPECT_EQ(rename_replacing(scratch.path() / "new.tmp", scratch.path() / "old.bin"), Error::None);
    EXPECT_EQ(read_all(scratch.path() / "old.bin"), "new");
    EXPECT_FALSE(platform::status(scratch.path() / "new.tmp"));
}

TEST(WindowsFiles, PositionsReadsAtOffsetsAndResizing) {
    const kt_test::WindowsScratch scratch;
    write_new(scratch.path() / "f", "0123456789");
    Opened f = open_file(scratch.path() / "f", Access::ReadWrite);
    ASSERT_TRUE(f.file.is_open());
    std::array<std::uint8_t, 3> three{};
    EXPECT_EQ(f.file.read_at(4, three).count, 3u);
    EXPECT_EQ(std::string(three.begin(), three.end()), "456");
    EXPECT_EQ(f.file.position(), 0u);  // read_at leaves it
    ASSERT_TRUE(f.file.set_position(8));
    EXPECT_EQ(f.file.read(three).count, 2u);  // the end of the file
    EXPECT_EQ(f.file.position(), 10u);
    EXPECT_TRUE(f.file.resize(4));
    EXPECT_EQ(f.file.status()->size, 4u);
    EXPECT_TRUE(f.file.make_read_only());
    EXPECT_TRUE(f.file.close());
    EXPECT_TRUE(platform::status(scratch.path() / "f")->read_only);
    EXPECT_TRUE(set_permissions(scratch.path() / "f", 0644));
    EXPECT_FALSE(platform::status(scratch.path() / "f")->read_only);
}

TEST(WindowsFiles, ALockBarsASecondWriterButNoReader) {
    const kt_test::WindowsScratch scratch;
    write_new(scratch.path() / "disk.img", "image bytes");
    Opened first = open_file(scratch.path() / "disk.img", Access::ReadWrite);
    Opened second = open_file(scratch.path() / "disk.img", Access::ReadWrite);
    ASSERT_TRUE(first.file.is_open() && second.file.is_open());
    EXPECT_EQ(first.file.lock_for_writing(), Lock::Taken);
    EXPECT_EQ(second.file.lock_for_writing(), Lock::HeldElsewhere);
    std::array<std::uint8_t, 5> five{};
    EXPECT_EQ(second.file.read_at(0, five).count, 5u);
    EXPECT_EQ(first.file.status()->id, second.file.status()->id);  // one file, whatever handle
    first.file.close();
    EXPECT_EQ(second.file.lock_for_writing(), Lock::Taken);
}

TEST(WindowsProcess, FreeSpaceTheProgramsPathAndTheEnvironment) {
    const kt_test::WindowsScratch scratch;
    const std::optional<Space> space = free_space(scratch.path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->total_bytes, 0u);
    EXPECT_LE(space->free_bytes, space->total_bytes);

    const std::optional<fs::path> exe = executable_path("", scratch.path());
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->filename(), "windows_platform_tests.exe");

    ASSERT_TRUE(::SetEnvironmentVariableW(L"KT_TEST_VALUE", L"A=C:\\Spiele \u00C4ltere"));
    EXPECT_EQ(environment_variable("KT_TEST_VALUE"), "A=C:\\Spiele \xC3\x84ltere");
    EXPECT_FALSE(environment_variable("KT_TEST_UNSET_VALUE"));
}

}  // namespace
