// Directory searches of the simulated PC: order, "." and "..", attribute
// mask, nesting, ends and misses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/sim/sim_machine.h"

namespace {

using dos::SimMachine;

// Every name a search delivers, with a mark for directories.
std::vector<std::string> listing(SimMachine& machine, const char* pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    dos::FindData dta{};
    dos::Result got = machine.find_first(pattern, mask, dta);
    while (got.ok()) {
        names.push_back(std::string(dta.name) + ((dta.attributes & dos::ATTR_DIRECTORY) ? "/" : ""));
        got = machine.find_next(dta);
    }
    EXPECT_EQ(got.value, dos::ERROR_NO_MORE_FILES) << pattern;
    return names;
}

class SimFind : public testing::Test {
  protected:
    void SetUp() override {
        machine.add_file("C:\\SUB\\ZED.TXT", "zzz");
        machine.add_dir("C:\\SUB\\INNER");
        machine.add_file("C:\\SUB\\HID.SYS", "h", dos::ATTR_HIDDEN);
        machine.add_file("C:\\SUB\\SYSTEM.BIN", "s", dos::ATTR_SYSTEM);
        machine.add_file("C:\\SUB\\LABEL", "", dos::ATTR_VOLUME_LABEL);
        machine.add_file("C:\\SUB\\ALPHA.TXT", "alpha", dos::ATTR_READ_ONLY | dos::ATTR_ARCHIVE);
        machine.add_file("C:\\TOP.TXT", "t");
    }
    SimMachine machine;
};

TEST_F(SimFind, SubdirectoryListsDotsFirstThenCreationOrder) {
    EXPECT_EQ(
        listing(machine, "C:\\SUB\\*.*", 0x16),
        std::vector<std::string>({"./", "../", "ZED.TXT", "INNER/", "HID.SYS", "SYSTEM.BIN", "ALPHA.TXT"}));
}

TEST_F(SimFind, MaskSelectsSpecialEntries) {
    EXPECT_EQ(listing(machine, "C:\\SUB\\*.*", 0), std::vector<std::string>({"ZED.TXT", "ALPHA.TXT"}));
    EXPECT_EQ(listing(machine, "C:\\SUB\\*.*", dos::ATTR_HIDDEN),
              std::vector<std::string>({"ZED.TXT", "HID.SYS", "ALPHA.TXT"}));
    EXPECT_EQ(listing(machine, "C:\\SUB\\*.*", dos::ATTR_VOLUME_LABEL), std::vector<std::string>({"LABEL"}));
    EXPECT_EQ(listing(machine, "C:\\*.*", 0x16), std::vector<std::string>({"SUB/", "TOP.TXT"}));
}

TEST_F(SimFind, EntryCarriesAttributesSizeAndName) {
    dos::FindData dta{};
    ASSERT_TRUE(machine.find_first("c:\\sub\\alpha.*", 0, dta).ok());
    EXPECT_EQ(dta.attributes, dos::ATTR_READ_ONLY | dos::ATTR_ARCHIVE);
    EXPECT_EQ(dta.size, 5u);
    EXPECT_STREQ(dta.name, "ALPHA.TXT");
}

TEST_F(SimFind, PatternsMatchAsDirectoryEntriesDo) {
    EXPECT_EQ(listing(machine, "C:\\SUB\\*.TXT", 0x16), std::vector<std::string>({"ZED.TXT", "ALPHA.TXT"}));
    EXPECT_EQ(listing(machine, "C:\\SUB\\?ED.*", 0x16), std::vector<std::string>({"ZED.TXT"}));
    EXPECT_EQ(listing(machine, "\\SUB\\INNER", 0x10), std::vector<std::string>({"INNER/"}));
}

TEST_F(SimFind, NestedSearchesKeepTheirPlaces) {
    machine.add_file("C:\\SUB\\INNER\\ONE.DAT", "1");
    dos::FindData outer{};
    dos::FindData inner{};
    std::vector<std::string> seen;
    for (dos::Result got = machine.find_first("C:\\SUB\\*.*", 0x16, outer); got.ok();
         got = machine.find_next(outer)) {
        seen.push_back(outer.name);
        if (std::string(outer.name) == "INNER") {
            for (dos::Result in = machine.find_first("C:\\SUB\\INNER\\*.*", 0x16, inner); in.ok();
                 in = machine.find_next(inner)) {
                seen.push_back(std::string("INNER\\") + inner.name);
            }
        }
    }
    EXPECT_EQ(seen, std::vector<std::string>({".", "..", "ZED.TXT", "INNER", "INNER\\.", "INNER\\..",
                                              "INNER\\ONE.DAT", "HID.SYS", "SYSTEM.BIN", "ALPHA.TXT"}));
}

TEST_F(SimFind, EndsAndMisses) {
    dos::FindData dta{};
    const dos::Result none = machine.find_first("C:\\SUB\\*.EXE", 0x16, dta);
    EXPECT_TRUE(none.carry);
    EXPECT_EQ(none.value, dos::ERROR_NO_MORE_FILES);
    EXPECT_EQ(machine.find_next(dta).value, dos::ERROR_NO_MORE_FILES);

    const dos::Result missing = machine.find_first("C:\\NOPE\\*.*", 0x16, dta);
    EXPECT_TRUE(missing.carry);
    EXPECT_EQ(missing.value, dos::ERROR_PATH_NOT_FOUND);

    dos::FindData stranger{};
    EXPECT_EQ(machine.find_next(stranger).value, dos::ERROR_NO_MORE_FILES);
}

}  // namespace
