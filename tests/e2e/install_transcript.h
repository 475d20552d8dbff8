// What a full install of the demo set shows and leaves, for the host's
// end-to-end tests and the DOS programs' runs in DOSBox alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/kit_support.h"

namespace kit_test {

inline const std::string MARK = "\xFE";

inline std::string marks(std::uintmax_t count) {
    std::string text;
    for (std::uintmax_t i = 0; i < count; ++i) text += MARK;
    return text;
}

inline std::uint32_t little_endian(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// One mark before each read of up to 32,768 bytes of the stream, which
// starts at P (the field at W * 16 + 8). korpack ends the stream with its
// end code as the file's last byte, so one more read, finding nothing, ends
// the unpacking.
inline std::uintmax_t unpacking_marks(const std::string& dat) {
    const std::uint32_t field = (little_endian(dat, 0, 2) * 16 + 8) & 0xFFFF;
    const std::uintmax_t stream = dat.size() - little_endian(dat, field, 4);
    return (stream + 32767) / 32768 + 1;
}

// The transcript fixture leaves three runs of marks open: how KORVAL.DAT is
// split depends on the size of the programs on disk 1, and its length on the
// packer. A copy shows one mark per block of up to 65,535 bytes.
inline std::string expected_transcript(const DemoDrives& drives) {
    std::string text = read_file(fs::path(KT_FIXTURES_DIR) / "kit_install_transcript.bin");
    const std::string korval1 = read_file(drives.a() / "KORVAL.1");
    const std::string korval2 = read_file(drives.a() / "KORVAL.2");
    const std::pair<std::string, std::uintmax_t> runs[] = {
        {"{marks KORVAL.1}", (korval1.size() + 65534) / 65535},
        {"{marks KORVAL.2}", (korval2.size() + 65534) / 65535},
        {"{marks KORVAL.LFF}", unpacking_marks(korval1 + korval2)}};
    for (const auto& [token, count] : runs) {
        const std::size_t at = text.find(token);
        if (at == std::string::npos) return "fixture lacks " + token;
        text.replace(at, token.size(), marks(count));
    }
    return text;
}

inline void expect_installed_game(const fs::path& dir, const DemoDrives& drives) {
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_EQ(file_names(dir),
              (std::vector<std::string>{"KORVAL.DAT", "KORVAL.EXE", "KORVAL.LFF", "README.TXT"}));
    const fs::path demo = DemoDrives::demo();
    EXPECT_TRUE(read_file(dir / "README.TXT") == read_file(demo / "README.TXT"));
    EXPECT_TRUE(read_file(dir / "KORVAL.EXE") == read_file(demo / "KORVAL.EXE"));
    EXPECT_TRUE(read_file(dir / "KORVAL.DAT") ==
                read_file(drives.a() / "KORVAL.1") + read_file(drives.a() / "KORVAL.2"));
    const std::string lff = read_file(dir / "KORVAL.LFF");
    EXPECT_EQ(lff.size(), fs::file_size(demo / "KORVAL.LFF"));
    EXPECT_TRUE(lff == read_file(demo / "KORVAL.LFF")) << "KORVAL.LFF differs from the demo data";
}

}  // namespace kit_test
