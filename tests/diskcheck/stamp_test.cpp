#include "diskcheck/stamp/stamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diskcheck/stamp_field.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace diskcheck::stamp {
namespace {

namespace fs = std::filesystem;

class StampTest : public ::testing::Test {
  protected:
    fs::path write(const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / "exe";
        kt_test::write_file(path, bytes);
        return path;
    }
    static std::vector<std::uint8_t> read(const fs::path& path) { return kt_test::read_bytes(path); }
    static void put_field(std::vector<std::uint8_t>& bytes, std::uint8_t value0 = 0) {
        const StampField field = unstamped_field();
        bytes.insert(bytes.end(), field.marker, field.marker + StampField::MARKER_SIZE);
        bytes.insert(bytes.end(), {value0, 0, 0, 0});
    }

    kt_test::ScratchFolder dir_{"diskcheck-stamp"};
};

TEST_F(StampTest, WritesTheLengthAndAppendsAnEmptyTable) {
    std::vector<std::uint8_t> bytes(300, 0x90);
    put_field(bytes);
    bytes.resize(1000, 0xCC);
    const fs::path exe = write(bytes);
    ASSERT_EQ(stamp_executable(exe), "");

    std::vector<std::uint8_t> expected = bytes;
    expected[312] = 1000 & 0xFF;  // 1000 = 0x03E8, little-endian
    expected[313] = 1000 >> 8;
    expected.resize(1000 + 34, 0);
    EXPECT_EQ(read(exe), expected);
    EXPECT_NE(stamp_executable(exe), "");  // once only
    EXPECT_EQ(read(exe), expected);
}

TEST_F(StampTest, RefusesFilesWithoutExactlyOneUnstampedField) {
    std::vector<std::uint8_t> none(100, 1);
    std::vector<std::uint8_t> twice(10, 1);
    put_field(twice);
    put_field(twice);
    std::vector<std::uint8_t> stamped(10, 1);
    put_field(stamped, 7);
    for (const auto& bytes : {none, twice, stamped}) {
        const fs::path exe = write(bytes);
        EXPECT_NE(stamp_executable(exe), "");
        EXPECT_EQ(read(exe), bytes);
    }
    EXPECT_NE(stamp_executable(dir_ / "missing"), "");
}

}  // namespace
}  // namespace diskcheck::stamp
