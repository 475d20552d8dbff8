#include "tools/mkdisks/checker_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "checktable/checksum_record.h"
#include "checktable/checksum_table.h"
#include "tests/support/mz_file.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {
namespace {

using Bytes = std::vector<std::uint8_t>;

using kt_test::mz_file;

TEST(CheckerTable, TheTableGoesBehindTheLoadImage) {
    // 28 pages with 118 bytes in the last: 27 * 512 + 118.
    EXPECT_EQ(load_image_length(mz_file(118, 28, 14496)), 13942u);
    // A last page of 0 bytes is a whole one.
    EXPECT_EQ(load_image_length(mz_file(0, 2, 1024)), 1024u);
    EXPECT_EQ(checker_size_with_table(mz_file(118, 28, 13942), 4), 13942u + 34 + 4 * 130);
}

TEST(CheckerTable, RefusesAnythingButADosExecutable) {
    const Bytes host_program = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
    EXPECT_THROW(load_image_length(host_program), Error);
    EXPECT_THROW(load_image_length(mz_file(0, 0, 64)), Error);     // no load image
    EXPECT_THROW(load_image_length(mz_file(100, 3, 600)), Error);  // longer than the file
}

TEST(CheckerTable, TheBuildModeWritesARecordForEveryFileBehindTheImage) {
    using checktable::ChecksumRecord;
    using checktable::ChecksumTable;
    const Bytes checker = mz_file(100, 1, 300);  // a 100-byte load image, then an old table's bytes
    const Bytes readme = {'h', 'i', '\n'};
    const Bytes data(70000, 0xFF);
    const Bytes built =
        checker_with_table(checker, "DISKCHEK.EXE", {{"README.TXT", readme}, {"DATA.BIN", data}});

    ASSERT_EQ(built.size(), 100u + ChecksumTable::size_for(2));
    EXPECT_TRUE(std::equal(checker.begin(), checker.begin() + 100, built.begin()));
    const auto table = std::span(built).subspan(100);
    const ChecksumTable head = ChecksumTable::decode(table.first<ChecksumTable::HEAD_SIZE>());
    EXPECT_EQ(head.count, 2u);
    EXPECT_EQ(head.label_text(), CHECKER_LABEL);
    const auto record = [&](std::size_t i) {
        return ChecksumRecord::decode(
            table.subspan(ChecksumTable::HEAD_SIZE + i * ChecksumRecord::SIZE).first<ChecksumRecord::SIZE>());
    };
    // Listed in the order the disk received them; the checker leaves itself out.
    EXPECT_EQ(record(0).path_text(), "A:\\README.TXT");
    EXPECT_EQ(record(1).path_text(), "A:\\DATA.BIN");
    EXPECT_EQ(record(0).sum, static_cast<std::uint16_t>('h' + 'i' + '\n' + '\n'));
    EXPECT_EQ(record(1).sum, static_cast<std::uint16_t>(70001 * 0xFF));
}

TEST(CheckerTable, ATableShortOfAFileIsAnError) {
    // One name twice: the disk holds one file, so the table holds one record.
    const Bytes bytes = {1, 2, 3};
    try {
        checker_with_table(mz_file(100, 1, 100), "DISKCHEK.EXE", {{"SAME.TXT", bytes}, {"SAME.TXT", bytes}});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("did not list the 2 files of disk 1 (it ended with 1 record)"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace mkdisks
