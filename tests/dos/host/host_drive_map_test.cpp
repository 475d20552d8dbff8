#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "dos/host/drives/drive_map.h"
#include "dos/host/fat/format.h"
#include "dos/host/host_machine.h"
#include "dos/host/platform/posix/executable_path.h"
#include "tests/dos/host/host_start.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

using testing::ScratchFolder;

TEST(HostDriveMap, ReadsLettersAndFolders) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "disk1");
    std::filesystem::create_directories(temp / "hd");

    const DriveMapResult r = parse_drive_map("a=disk1;;C=" + (temp / "hd").string() + ";", temp.path());
    ASSERT_TRUE(r.map) << r.error;
    ASSERT_EQ(r.map->size(), 2u);
    EXPECT_EQ((*r.map)[0].letter, 'A');
    EXPECT_EQ((*r.map)[0].root, temp / "disk1");
    EXPECT_EQ((*r.map)[1].letter, 'C');
    EXPECT_EQ((*r.map)[1].root, temp / "hd");
}

TEST(HostDriveMap, RefusesMalformedMapsWithOneLine) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "d");
    const std::array<std::string, 8> bad = {
        "",           // no drive at all
        "C",          // no '='
        "C=",         // no folder
        "CD=d",       // two letters
        "1=d",        // not a letter
        "=d",         // no letter
        "C=d;c=d",    // a letter twice
        "C=missing",  // no such folder
    };
    for (const std::string& text : bad) {
        const DriveMapResult r = parse_drive_map(text, temp.path());
        EXPECT_FALSE(r.map) << text;
        EXPECT_FALSE(r.error.empty()) << text;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << text;
    }
}

TEST(HostDriveMap, SaysWhetherTheFolderIsMissingOrNoFolder) {
    ScratchFolder temp;
    testing::write_file(temp / "plain", "x");
    const DriveMapResult file = parse_drive_map("C=./plain", temp.path());
    EXPECT_FALSE(file.map);
    EXPECT_NE(file.error.find("is not a folder"), std::string::npos) << file.error;
    const DriveMapResult missing = parse_drive_map("C=./gone", temp.path());
    EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;
}

// Each refusal names what is wrong in the user's words.
TEST(HostDriveMap, SaysWhatIsWrongInWords) {
    ScratchFolder temp;
    const std::vector<std::uint8_t> floppy = dos::fat::format_floppy(dos::fat::FORMAT_1440K, "", 1);
    testing::write_file(temp / "disk1.img", std::string(floppy.begin(), floppy.end()));
    // A hard disk whose table holds one extended partition and no FAT one.
    std::string extended(512 * 100, '\0');
    extended[446 + 4] = 0x05;
    extended[446 + 8] = 1;
    extended[446 + 12] = 99;
    extended[510] = 0x55;
    extended[511] = static_cast<char>(0xAA);
    testing::write_file(temp / "extended.img", extended);
    const std::array<std::pair<std::string, std::string>, 8> cases = {{
        {"A=nosuch.img", "drive A: image \"" + (temp / "nosuch.img").string() + "\" does not exist"},
        {"A=NOSUCH.IMA", "drive A: image \""},
        {"A=nosuch", "drive A: file or folder \""},
        {"A=nosuch/", "drive A: folder \""},
        {"A=disk1.img,", "drive A: an empty path in its list of disks"},
        {"A=,disk1.img", "drive A: an empty path in its list of disks"},
        {"A=disk1.img,,disk1.img", "drive A: an empty path in its list of disks"},
        {"C=extended.img", "no FAT12 or FAT16 partition in the partition table"},
    }};
    for (const auto& [text, words] : cases) {
        const DriveMapResult r = parse_drive_map(text, temp.path());
        EXPECT_FALSE(r.map) << text;
        EXPECT_NE(r.error.find(words), std::string::npos) << text << ": " << r.error;
    }
    EXPECT_TRUE(parse_drive_map("A=disk1.img,disk1.img", temp.path()).map);
}

TEST(HostDriveMap, BadMapEndsTheProgramBeforeItStarts) {
    ScratchFolder temp;
    const testing::Start r = testing::start_after([&] {
        ::setenv("DOSDRIVES", "C=no-such-folder", 1);
        std::filesystem::current_path(temp.path());
    });
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 64);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
}

// A working directory that has gone: no drive can be taken from it, and
// none is made up.
TEST(HostDriveMap, AWorkingDirectoryThatCannotBeToldEndsTheProgramBeforeItStarts) {
    ScratchFolder temp;
    const testing::Start r = testing::start_after([&] {
        ::unsetenv("DOSDRIVES");
        std::filesystem::create_directories(temp / "gone");
        std::filesystem::current_path(temp / "gone");
        std::filesystem::remove(temp / "gone");
    });
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 64);
    EXPECT_EQ(r.err, "cannot tell the working directory: No such file or directory\n");
}

// Without /proc/self/exe, argument 0 as the shell found the program.
TEST(HostDriveMap, TheExecutableIsFoundFromArgument0AsTheShellFoundIt) {
    ScratchFolder temp;
    namespace fs = std::filesystem;
    fs::create_directories(temp / "bin1");
    fs::create_directories(temp / "bin2");
    std::ofstream(temp / "bin1" / "prog") << "not executable";
    std::ofstream(temp / "bin2" / "prog") << "executable";
    fs::permissions(temp / "bin2" / "prog", fs::perms::owner_all);
    fs::create_directories(temp / "bin1" / "dir");
    const std::string path_variable = (temp / "bin1").string() + "::" + (temp / "bin2").string();
    struct Case {
        const char* argv0;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {"prog", temp / "bin2" / "prog"},         // the first that may be executed
        {"./tools/prog", temp / "./tools/prog"},  // a path: from the working directory
        {"/opt/prog", fs::path("/opt/prog")},
        {"dir", std::nullopt},  // a folder is no program
        {"missing", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::platform::posix::executable_from_argv0(c.argv0, temp.path(), path_variable), c.found)
            << c.argv0;
    }
    // An empty entry of PATH is the working directory.
    EXPECT_EQ(host::platform::posix::executable_from_argv0("prog", temp / "bin2", "/nowhere::"),
              temp / "bin2" / "prog");
}

// Where a program finds itself at start: its drive and directory, and its
// own path in the environment block.
struct StartCase {
    const char* working;    // relative to the temporary folder
    const char* exe;        // relative to the temporary folder
    std::uint8_t drive;     // 0 = A
    const char* directory;  // 47h form
    const char* program;    // path in the environment block
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.working << " running " << c.exe; }

class HostStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(HostStart, TakesDriveDirectoryAndProgramPath) {
    const StartCase& c = GetParam();
    ScratchFolder temp;
    for (const char* dir : {"disk1", "hd/games/sub", "hd/Long-Folder-Name", "elsewhere"}) {
        std::filesystem::create_directories(temp / dir);
    }
    testing::write_file(temp / "disk1/install.exe", "MZ");
    testing::write_file(temp / "hd/games/Setup.com", "MZ");
    testing::write_file(temp / "elsewhere/diskcheck", "MZ");
    const DriveMapResult map = parse_drive_map("A=disk1;C=hd;D=hd/games", temp.path());
    ASSERT_TRUE(map.map);

    HostMachine m(*map.map, temp / c.working, temp / c.exe);
    EXPECT_EQ(m.current_disk(), c.drive);
    std::array<char, 64> dir{};
    ASSERT_TRUE(m.current_dir(0, dir).ok());
    EXPECT_STREQ(dir.data(), c.directory);

    const std::span<const std::uint8_t> env = m.environment_block();
    ASSERT_GE(env.size(), 4u);
    EXPECT_EQ(env[0], 0);  // no strings
    EXPECT_EQ(env[1], 1);  // the count word
    EXPECT_EQ(env[2], 0);
    EXPECT_EQ(env.back(), 0);
    EXPECT_EQ(std::string(env.begin() + 3, env.end() - 1), c.program);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostStart,
                         ::testing::Values(
                             // the deepest drive holding the working folder wins
                             StartCase{"hd/games/sub", "disk1/install.exe", 3, "SUB", "A:\\INSTALL.EXE"},
                             StartCase{"hd", "hd/games/Setup.com", 2, "", "D:\\SETUP.COM"},
                             StartCase{"disk1", "disk1/install.exe", 0, "", "A:\\INSTALL.EXE"},
                             // a folder DOS cannot name: that drive's root
                             StartCase{"hd/Long-Folder-Name", "disk1/install.exe", 2, "", "A:\\INSTALL.EXE"},
                             // outside every drive: the first drive of the map, at its root
                             StartCase{"elsewhere", "disk1/install.exe", 0, "", "A:\\INSTALL.EXE"},
                             // a program outside the drives is named as if typed at the prompt
                             StartCase{"hd/games/sub", "elsewhere/diskcheck", 3, "SUB",
                                       "D:\\SUB\\DISKCHECK"}));

TEST(HostStart, CommandTailQuotesArgumentsWithBlanks) {
    ScratchFolder temp;
    const DriveMapResult map = parse_drive_map("C=.", temp.path());
    ASSERT_TRUE(map.map);
    HostMachine m(*map.map, temp.path(), temp / "prog", {"build", "my label", "x\ty", "z"});
    const std::span<const std::uint8_t> tail = m.command_tail();
    EXPECT_EQ(std::string(tail.begin(), tail.end()), "build \"my label\" \"x\ty\" z");

    HostMachine long_tail(*map.map, temp.path(), temp / "prog", {std::string(200, 'a')});
    EXPECT_EQ(long_tail.command_tail().size(), 126u);
}

TEST(HostStart, ProgramOutsideTheDrivesReachesItsOwnFileAndACopyBesideIt) {
    ScratchFolder temp;
    std::filesystem::create_directories(temp / "c");
    testing::write_file(temp / "bin/diskcheck", "CHECKER");
    ::chmod((temp / "bin/diskcheck").c_str(), 0751);
    const DriveMapResult map = parse_drive_map("C=c", temp.path());
    ASSERT_TRUE(map.map);
    HostMachine m(*map.map, temp / "c", temp / "bin/diskcheck");
    EXPECT_FALSE(m.program_in_drive());

    const Result own = m.open("C:\\DISKCHECK", OPEN_READ);
    ASSERT_TRUE(own.ok());
    std::array<std::uint8_t, 16> bytes{};
    EXPECT_EQ(m.read(own.value, bytes).value, 7);
    ASSERT_TRUE(m.close(own.value).ok());

    // The copy with another extension, then renamed over the program.
    const Result copy = m.create("C:\\DISKCHECK.$$$", 0);
    ASSERT_TRUE(copy.ok());
    const std::string_view fresh = "NEW";
    ASSERT_EQ(m.write(copy.value, {reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size()}).value,
              3);
    ASSERT_TRUE(m.close(copy.value).ok());
    EXPECT_EQ(testing::read_file(temp / "bin/diskcheck.$$$"), "NEW");
    EXPECT_FALSE(std::filesystem::exists(temp / "c/DISKCHECK.$$$"));

    // The copy replaces the program in one step and keeps its execute bit.
    ASSERT_TRUE(m.rename("DISKCHECK.$$$", "C:\\DISKCHECK").ok());
    EXPECT_EQ(testing::read_file(temp / "bin/diskcheck"), "NEW");
    EXPECT_FALSE(std::filesystem::exists(temp / "bin/diskcheck.$$$"));
    struct stat st {};
    ASSERT_EQ(::stat((temp / "bin/diskcheck").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);

    // Other names of that folder stay out of reach.
    EXPECT_EQ(m.open("C:\\OTHER", OPEN_READ).value, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace dos
