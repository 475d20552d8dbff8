#include "checktable/checksum_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/diskcheck/checker_fixture.h"
#include "checktable/checksum_record.h"

namespace checktable {
namespace {

using diskcheck::testing::Entry;
using diskcheck::testing::table_bytes;

std::vector<std::uint8_t> head_bytes(std::uint16_t count, std::string_view label) {
    ChecksumTable head;
    head.count = count;
    head.set_label(label);
    std::array<std::uint8_t, ChecksumTable::HEAD_SIZE> bytes{};
    head.encode(bytes);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> record_bytes(std::string_view path, std::uint16_t sum) {
    ChecksumRecord record;
    EXPECT_TRUE(record.set_path(path));
    record.sum = sum;
    std::array<std::uint8_t, ChecksumRecord::SIZE> bytes{};
    record.encode(bytes);
    return {bytes.begin(), bytes.end()};
}

TEST(ChecksumTable, SizeIs34Plus130PerRecord) {
    EXPECT_EQ(ChecksumTable::size_for(0), 34u);
    EXPECT_EQ(ChecksumTable::size_for(1), 164u);
    EXPECT_EQ(ChecksumTable::size_for(4), 554u);
    EXPECT_EQ(ChecksumTable::size_for(0xFFFF), 34u + 130u * 65535u);
}

TEST(ChecksumTable, LayoutOfHeadAndRecords) {
    // The shipped table of disk 1, built from the parts and compared with
    // the same table laid out by hand.
    std::vector<std::uint8_t> built = head_bytes(4, "kordisk1");
    const std::vector<Entry> entries = {{"A:\\KORVAL.0", 0x5857},
                                        {"A:\\KORVAL.1", 0xDE2B},
                                        {"A:\\INSTALL.EXE", 0x45E3},
                                        {"A:\\README.TXT", 0x26E1}};
    for (const Entry& entry : entries) {
        const std::vector<std::uint8_t> record = record_bytes(entry.path, entry.sum);
        built.insert(built.end(), record.begin(), record.end());
    }
    EXPECT_EQ(built, table_bytes(4, "kordisk1", entries));
    ASSERT_EQ(built.size(), 554u);
    EXPECT_EQ(built[0], 0x04);
    EXPECT_EQ(built[1], 0x00);
    EXPECT_EQ(std::string(built.begin() + 2, built.begin() + 10), "kordisk1");
    EXPECT_EQ(built[34 + 128], 0x57);  // sum, low byte first
    EXPECT_EQ(built[34 + 129], 0x58);

    EXPECT_EQ(head_bytes(0, "empty"), table_bytes(0, "empty", {}));
    EXPECT_EQ(head_bytes(0x1234, "x")[0], 0x34);
    EXPECT_EQ(head_bytes(0x1234, "x")[1], 0x12);
}

TEST(ChecksumTable, LabelsOf32AndMoreHaveNoTerminator) {
    const std::string label32(32, 'L');
    const std::string label40 = label32 + "EIGHTMOR";
    for (const std::string& label : {label32, label40}) {
        const std::vector<std::uint8_t> bytes = head_bytes(1, label);
        EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end()), label32);
        const ChecksumTable read_back =
            ChecksumTable::decode(std::span<const std::uint8_t, ChecksumTable::HEAD_SIZE>(bytes.data(), 34));
        EXPECT_EQ(read_back.label_text(), label32);
        EXPECT_EQ(read_back.count, 1);
    }
    const std::vector<std::uint8_t> short_label = head_bytes(1, "abc");
    EXPECT_EQ(std::vector<std::uint8_t>(short_label.begin() + 5, short_label.end()),
              std::vector<std::uint8_t>(29, 0));
}

TEST(ChecksumRecord, PathsUpTo127Characters) {
    ChecksumRecord record;
    EXPECT_TRUE(record.set_path(std::string(127, 'P')));
    EXPECT_EQ(record.path[127], 0);
    EXPECT_FALSE(record.set_path(std::string(128, 'Q')));
    EXPECT_EQ(record.path_text(), std::string(127, 'P'));  // a refused path changes nothing

    // A damaged record without a NUL reads as its whole field, no further.
    std::array<std::uint8_t, ChecksumRecord::SIZE> bytes{};
    bytes.fill('Z');
    const ChecksumRecord damaged = ChecksumRecord::decode(bytes);
    EXPECT_EQ(damaged.path_text(), std::string(128, 'Z'));
    EXPECT_EQ(damaged.sum, 0x5A5A);
}

}  // namespace
}  // namespace checktable
