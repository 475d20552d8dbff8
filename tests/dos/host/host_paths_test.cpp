#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "dos/host/drives/dos_name.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

class HostPaths : public ::testing::Test {
  protected:
    HostPaths() {
        write_file(temp / "outside.txt", "SECRET");
        std::filesystem::create_directories(temp / "c/Games/Sub");
        write_file(temp / "c/Games/ReadMe.Txt", "hello");
        write_file(temp / "c/korval.0", "k0");
        machine = std::make_unique<HostMachine>(DriveMap{{'C', temp / "c"}}, temp / "c", temp / "c/prog.exe");
    }

    std::string read_all(const char* path) {
        const Result h = machine->open(path, OPEN_READ);
        if (!h.ok()) return "error " + std::to_string(h.value);
        std::array<std::uint8_t, 64> buffer{};
        const Result n = machine->read(h.value, buffer);
        machine->close(h.value);
        return std::string(buffer.begin(), buffer.begin() + n.value);
    }

    ScratchFolder temp;
    std::unique_ptr<HostMachine> machine;
};

TEST_F(HostPaths, LooksNamesUpWithoutRegardToCase) {
    for (const char* path : {"C:\\GAMES\\README.TXT", "c:\\games\\readme.txt", "\\gAmEs\\ReAdMe.TxT",
                             "GAMES\\SUB\\..\\README.TXT", "C:/Games/./ReadMe.Txt"}) {
        EXPECT_EQ(read_all(path), "hello") << path;
    }
    ASSERT_TRUE(machine->change_dir("\\games\\sub").ok());
    std::array<char, 64> dir{};
    ASSERT_TRUE(machine->current_dir(0, dir).ok());
    EXPECT_STREQ(dir.data(), "GAMES\\SUB");  // as DOS names it, not as the host spells it
    EXPECT_EQ(read_all("..\\readme.txt"), "hello");
}

TEST_F(HostPaths, DotDotStopsAtTheDriveRoot) {
    for (const char* path : {"C:\\..\\outside.txt", "\\GAMES\\..\\..\\OUTSIDE.TXT", "..\\OUTSIDE.TXT"}) {
        EXPECT_EQ(read_all(path), "error 3") << path;
    }
    EXPECT_EQ(machine->change_dir("\\..").value, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(machine->make_dir("\\..\\ESCAPE").value, ERROR_PATH_NOT_FOUND);
    const Result created = machine->create("\\GAMES\\..\\..\\ESCAPED", 0);
    EXPECT_TRUE(created.carry);
    EXPECT_FALSE(std::filesystem::exists(temp / "ESCAPED"));
}

TEST_F(HostPaths, SymbolicLinksLeadingOutOfTheDriveAreNotThere) {
    std::filesystem::create_symlink(temp / "outside.txt", temp / "c/out.txt");
    std::filesystem::create_directory_symlink(temp.path(), temp / "c/up");
    std::filesystem::create_symlink(temp / "c/korval.0", temp / "c/in.txt");

    EXPECT_EQ(read_all("C:\\OUT.TXT"), "error 2");
    EXPECT_EQ(read_all("C:\\UP\\OUTSIDE.TXT"), "error 3");
    EXPECT_EQ(machine->change_dir("\\UP").value, ERROR_PATH_NOT_FOUND);
    // Writing through the name never reaches the file outside.
    std::filesystem::create_symlink(temp / "outside.txt", temp / "c/OUT2.TXT");
    for (const char* name : {"C:\\OUT.TXT", "C:\\OUT2.TXT"}) {
        const Result h = machine->create(name, 0);
        if (h.ok()) machine->close(h.value);
    }
    EXPECT_EQ(machine->open("C:\\OUT2.TXT", OPEN_READ_WRITE).value, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read_file(temp / "outside.txt"), "SECRET");
    EXPECT_EQ(read_all("C:\\IN.TXT"), "k0");  // a link within the drive is followed

    std::set<std::string> listed;
    FindData dta{};
    for (Result r = machine->find_first("C:\\*.*", 0x16, dta); r.ok(); r = machine->find_next(dta)) {
        listed.insert(dta.name);
    }
    listed.erase("OUT.TXT");  // made just now by the create above
    EXPECT_EQ(listed, (std::set<std::string>{"GAMES", "KORVAL.0", "IN.TXT"}));
}

TEST_F(HostPaths, RefusesCharactersDosRefuses) {
    for (const char* name : {"C:\\BAD*NAME", "C:\\A?B", "C:\\A|B", "C:\\A<B", "C:\\A\"B", "C:\\A B.TXT",
                             "C:\\A.B.C", "C:\\A+B", "C:\\A\x01"}) {
        EXPECT_EQ(machine->make_dir(name).value, ERROR_PATH_NOT_FOUND) << name;
        EXPECT_TRUE(machine->create(name, 0).carry) << name;
    }
    for (const auto& e : std::filesystem::directory_iterator(temp / "c")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "Games" || name == "korval.0") << name;
    }
}

TEST_F(HostPaths, NewNamesAreStoredInUpperCaseAndCutTo83) {
    const Result h = machine->create("games\\newfile.text", 0);
    ASSERT_TRUE(h.ok());
    machine->close(h.value);
    EXPECT_TRUE(std::filesystem::exists(temp / "c/Games/NEWFILE.TEX"));
    ASSERT_TRUE(machine->make_dir("c:\\games\\longdirname").ok());
    EXPECT_TRUE(std::filesystem::is_directory(temp / "c/Games/LONGDIRN"));

    // An existing file differing only in case is the same file.
    const Result again = machine->create("C:\\KORVAL.0", 0);
    ASSERT_TRUE(again.ok());
    machine->close(again.value);
    EXPECT_EQ(read_file(temp / "c/korval.0"), "");
    EXPECT_FALSE(std::filesystem::exists(temp / "c/KORVAL.0"));
}

// Code page 437 past ASCII is UTF-8 on the host, both ways: é is 82h to
// DOS and "é" in a host name. A host name that is no UTF-8 is taken as
// its bytes.
TEST_F(HostPaths, NamesPastAsciiAreUtf8OnTheHost) {
    const Result h = machine->create("C:\\CAF\x82.TXT", 0);
    ASSERT_TRUE(h.ok());
    machine->close(h.value);
    EXPECT_TRUE(std::filesystem::exists(temp / "c/CAF\xc3\xa9.TXT"));
    ASSERT_TRUE(machine->make_dir("C:\\\x82T\x82").ok());
    EXPECT_TRUE(std::filesystem::is_directory(temp / "c/\xc3\xa9T\xc3\xa9"));
    write_file(temp / "c/na\xc3\xafve.txt", "n");  // ï is 8Bh
    write_file(temp / "c/\x94.raw", "r");
    EXPECT_EQ(read_all("C:\\NA\x8bVE.TXT"), "n");
    EXPECT_EQ(read_all("C:\\\x94.RAW"), "r");

    FindData dta{};
    std::set<std::string> listed;
    for (Result r = machine->find_first("C:\\*.*", 0x16, dta); r.ok(); r = machine->find_next(dta)) {
        listed.insert(dta.name);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"GAMES", "KORVAL.0", "CAF\x82.TXT", "\x82T\x82", "NA\x8bVE.TXT",
                                             "\x94.RAW"}));
}

TEST_F(HostPaths, DotFilesAreHiddenEntries) {
    write_file(temp / "c/.secret", "s");
    const Result h = machine->create("C:\\HID.DEN", ATTR_HIDDEN);
    ASSERT_TRUE(h.ok());
    machine->close(h.value);
    EXPECT_TRUE(std::filesystem::exists(temp / "c/.HID.DEN"));
    EXPECT_EQ(read_all("C:\\SECRET"), "s");

    FindData dta{};
    std::set<std::string> hidden, plain;
    for (Result r = machine->find_first("C:\\*.*", 0x16, dta); r.ok(); r = machine->find_next(dta)) {
        ((dta.attributes & ATTR_HIDDEN) ? hidden : plain).insert(dta.name);
    }
    EXPECT_EQ(hidden, (std::set<std::string>{"SECRET", "HID.DEN"}));
    EXPECT_EQ(plain, (std::set<std::string>{"GAMES", "KORVAL.0"}));

    // Without 02h in the mask hidden entries are left out, as are folders without 10h.
    std::set<std::string> normal;
    for (Result r = machine->find_first("C:\\*.*", 0, dta); r.ok(); r = machine->find_next(dta))
        normal.insert(dta.name);
    EXPECT_EQ(normal, (std::set<std::string>{"KORVAL.0"}));
}

TEST_F(HostPaths, NamesDosCannotShowAreNotListed) {
    write_file(temp / "c/a-much-longer-name.txt", "x");
    write_file(temp / "c/two.dots.txt", "x");
    write_file(temp / "c/with space", "x");
    FindData dta{};
    std::set<std::string> listed;
    for (Result r = machine->find_first("C:\\*.*", 0x16, dta); r.ok(); r = machine->find_next(dta)) {
        listed.insert(dta.name);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"GAMES", "KORVAL.0"}));
}

TEST_F(HostPaths, NestedSearchesKeepTheirOwnPlace) {
    write_file(temp / "c/Games/Sub/a.txt", "a");
    write_file(temp / "c/Games/Sub/b.txt", "b");
    FindData outer{}, inner{};
    std::vector<std::string> seen;
    for (Result r = machine->find_first("\\GAMES\\*.*", 0x16, outer); r.ok(); r = machine->find_next(outer)) {
        seen.emplace_back(outer.name);
        if (std::string_view(outer.name) == "SUB") {
            for (Result s = machine->find_first("\\GAMES\\SUB\\*.*", 0x16, inner); s.ok();
                 s = machine->find_next(inner)) {
                seen.push_back(std::string("SUB\\") + inner.name);
            }
            EXPECT_EQ(machine->find_next(inner).value, ERROR_NO_MORE_FILES);
        }
    }
    std::multiset<std::string> got(seen.begin(), seen.end());
    EXPECT_EQ(got, (std::multiset<std::string>{".", "..", "SUB", "README.TXT", "SUB\\.", "SUB\\..",
                                               "SUB\\A.TXT", "SUB\\B.TXT"}));
    EXPECT_EQ(seen[0], ".");
    EXPECT_EQ(seen[1], "..");
}

TEST_F(HostPaths, SearchPatternsMatchAsInDos) {
    write_file(temp / "c/korval.1", "");
    write_file(temp / "c/korval.dat", "");
    write_file(temp / "c/readme", "");
    const auto names = [&](const char* pattern) {
        std::set<std::string> out;
        FindData dta{};
        for (Result r = machine->find_first(pattern, 0, dta); r.ok(); r = machine->find_next(dta))
            out.insert(dta.name);
        return out;
    };
    EXPECT_EQ(names("KORVAL.?"), (std::set<std::string>{"KORVAL.0", "KORVAL.1"}));
    EXPECT_EQ(names("K*.D*"), (std::set<std::string>{"KORVAL.DAT"}));
    EXPECT_EQ(names("*"), (std::set<std::string>{"README"}));
    EXPECT_EQ(names("korval.dat"), (std::set<std::string>{"KORVAL.DAT"}));
    FindData dta{};
    EXPECT_EQ(machine->find_first("NONE.*", 0, dta).value, ERROR_NO_MORE_FILES);
    EXPECT_EQ(machine->find_first("\\NOPE\\*.*", 0, dta).value, ERROR_PATH_NOT_FOUND);
}

TEST(HostNames, ReadsComponentsAsDos) {
    struct Case {
        const char* text;
        host::NameKind kind;
        const char* name;
    };
    const Case cases[] = {
        {"korval.0  ", host::NameKind::Name, "KORVAL.0"},
        {"KORVAL  .0", host::NameKind::Name, "KORVAL.0"},
        {"KORVAL.0 X", host::NameKind::Invalid, ""},
        {"NAME.", host::NameKind::Name, "NAME"},
        {".. ", host::NameKind::DotDot, ".."},
        {".X", host::NameKind::Invalid, ""},
        {"\xE9t\xE9.txt", host::NameKind::Name, "\xE9T\xE9.TXT"},
        {"VeryLongName.Text", host::NameKind::Name, "VERYLONG.TEX"},
        {"VeryLongNa?e.txt", host::NameKind::Invalid, ""},
    };
    for (const Case& c : cases) {
        const host::ComponentName n = host::read_component(c.text, false);
        EXPECT_EQ(n.kind, c.kind) << c.text;
        if (c.kind == host::NameKind::Name) {
            EXPECT_EQ(n.text, c.name) << c.text;
        }
    }
}

}  // namespace
}  // namespace dos
