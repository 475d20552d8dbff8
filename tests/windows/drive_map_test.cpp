// DOSDRIVES as a Windows user writes it: drive letters inside the paths,
// backslashes or forward slashes, and names with blanks and letters
// beyond ASCII.
#include <gtest/gtest.h>

#include <fstream>

#include "dos/host/drives/drive_map.h"
#include "dos/host/platform/utf8_path.h"
#include "tests/windows/scratch.h"

namespace {

namespace fs = std::filesystem;
using dos::host::platform::path_from_utf8;
using dos::host::platform::utf8_of;

// A floppy image mkfs.fat would make: enough of a boot sector for the map.
void write_image(const fs::path& path) {
    std::string sector(512, '\0');
    const unsigned char bpb[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'D', 'O', 'S', '5', '.', '0', 0x00, 0x02, 0x01,
                                 0x01, 0x00, 0x02, 0xE0, 0x00, 0x40, 0x0B, 0xF0, 0x09, 0x00, 0x12, 0x00, 0x02};
    sector.replace(0, sizeof bpb, reinterpret_cast<const char*>(bpb), sizeof bpb);
    sector[510] = '\x55';
    sector[511] = '\xAA';
    std::ofstream out(path, std::ios::binary);
    out << sector;
    out << std::string(1474560 - 512, '\0');
}

TEST(WindowsDriveMap, PathsWithDriveLettersBlanksAndNonAsciiLetters) {
    const kt_test::WindowsScratch scratch;
    const fs::path images = scratch.path() / path_from_utf8("Spiele \xC3\x84ltere");
    fs::create_directories(images);
    fs::create_directories(scratch.path() / "Games" / "DOS");
    write_image(images / "disk1.img");
    write_image(images / "disk2.img");
    const std::string root = utf8_of(scratch.path());
    ASSERT_EQ(root[1], ':') << "a temporary folder with a drive letter";

    for (const std::string& separator : {std::string("\\"), std::string("/")}) {
        std::string folder = utf8_of(images);
        std::string games = root + "\\Games\\DOS";
        if (separator == "/") {
            for (char& c : folder) c = c == '\\' ? '/' : c;
            for (char& c : games) c = c == '\\' ? '/' : c;
        }
        const std::string text = "A=" + folder + separator + "disk1.img," + folder + separator + "disk2.img;C=" + games;
        const dos::DriveMapResult map = dos::parse_drive_map(text, scratch.path());
        ASSERT_TRUE(map.map) << text << ": " << map.error;
        ASSERT_EQ(map.map->size(), 2u);
        const dos::MappedDrive& a = (*map.map)[0];
        EXPECT_EQ(a.letter, 'A');
        ASSERT_EQ(a.disks.size(), 2u);
        EXPECT_EQ(a.disks[1].filename(), "disk2.img");
        EXPECT_EQ(utf8_of(a.disks[0].parent_path().filename()), "Spiele \xC3\x84ltere");
        EXPECT_EQ((*map.map)[1].letter, 'C');
        EXPECT_EQ((*map.map)[1].root.filename(), "DOS");
    }
}

TEST(WindowsDriveMap, AFolderWithABackslashAtTheEndThatIsMissingIsNamedAFolder) {
    const kt_test::WindowsScratch scratch;
    const std::string missing = utf8_of(scratch.path()) + "\\Nowhere\\";
    const dos::DriveMapResult map = dos::parse_drive_map("A=" + missing, scratch.path());
    ASSERT_FALSE(map.map);
    EXPECT_EQ(map.error, "drive A: folder \"" + missing + "\" does not exist");
}

}  // namespace
