// Files that mtools (or Linux's vfat) wrote carry long names before their
// 8.3 entries. Deleting, renaming, moving or overwriting one through the
// layer takes its long name along, so fsck.fat finds no orphaned pieces
// and no ghost long name lands on the next file in those slots.
#include <gtest/gtest.h>

#include <functional>

#include "dos/host/host_machine.h"
#include "tests/dos/fat/fat_support.h"

namespace fat_test {
namespace {

struct LongNameCase {
    const char* name;
    std::function<bool(dos::HostMachine&)> change;
    std::vector<std::string> long_names_left;
};

void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

bool closed(dos::HostMachine& m, dos::Result r) { return r.ok() && m.close(r.value).ok(); }

const std::vector<LongNameCase> CASES = {
    {"delete",
     [](dos::HostMachine& m) { return m.delete_file("C:\\LONGFI~1.TXT").ok(); },
     {"Another Long One.dat"}},
    {"rename",
     [](dos::HostMachine& m) { return m.rename("C:\\LONGFI~1.TXT", "C:\\SHORT.TXT").ok(); },
     {"Another Long One.dat"}},
    {"move",
     [](dos::HostMachine& m) { return m.rename("C:\\LONGFI~1.TXT", "C:\\SUB\\MOVED.TXT").ok(); },
     {"Another Long One.dat"}},
    {"rename_a_short_name_onto_it",
     [](dos::HostMachine& m) { return m.rename("C:\\B.TXT", "C:\\LONGFI~1.TXT").ok(); },
     {"Another Long One.dat"}},
    {"rename_a_long_name_onto_it",
     [](dos::HostMachine& m) { return m.rename("C:\\ANOTHE~1.DAT", "C:\\LONGFI~1.TXT").ok(); },
     {}},
    {"overwrite",
     [](dos::HostMachine& m) {
         const dos::Result h = m.create("C:\\LONGFI~1.TXT", 0);
         const std::uint8_t byte = 'x';
         return h.ok() && m.write(h.value, std::span(&byte, 1)).ok() && m.close(h.value).ok();
     },
     {"Another Long One.dat"}},
};

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongNames, GoWithTheirFile) {
    if (const std::string why = lacking({"mkfs.fat", "mcopy", "mmd", "mdir", "fsck.fat"}); !why.empty())
        GTEST_SKIP() << why;
    kt_test::ScratchFolder tmp;
    const fs::path image = tmp.path() / "disk.img";
    ASSERT_EQ(run_tool(tool_path("mkfs.fat"), {"-C", image.string(), "1440"}).status, 0);
    ASSERT_EQ(run_tool(tool_path("mmd"), {"-i", image.string(), "::SUB"}).status, 0);
    for (const char* name : {"Long File Name.txt", "b.txt", "Another Long One.dat"}) {
        write_file(tmp.path() / name, pattern(700, 1));
        const Tool t =
            run_tool(tool_path("mcopy"), {"-i", image.string(), (tmp.path() / name).string(), "::"});
        ASSERT_EQ(t.status, 0) << t.out;
    }
    {
        dos::HostMachine m(dos::DriveMap{{'C', image}}, tmp.path(), tmp.path() / "prog");
        ASSERT_TRUE(GetParam().change(m));
        // New files take the freed slots: none may wear an old long name.
        for (const char* name : {"C:\\NEW1.TXT", "C:\\NEW2.TXT", "C:\\NEW3.TXT", "C:\\SUB\\NEW4.TXT"}) {
            ASSERT_TRUE(closed(m, m.create(name, 0))) << name;
        }
    }
    // fsck.fat reports some pieces of long names left behind without
    // counting them as errors.
    const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", image.string()});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    EXPECT_EQ(fsck.out.find("long file name"), std::string::npos) << fsck.out;
    const Tool listing = run_tool(tool_path("mdir"), {"-/", "-i", image.string(), "::"});
    for (const char* long_name : {"Long File Name.txt", "Another Long One.dat"}) {
        const auto& left = GetParam().long_names_left;
        const bool kept = std::find(left.begin(), left.end(), long_name) != left.end();
        EXPECT_EQ(listing.out.find(long_name) != std::string::npos, kept) << long_name << "\n" << listing.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongNames, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fat_test
