// The korpack program itself: its three commands and its exit status.
#ifdef KT_KORPACK_BIN

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/tools/sample_data.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A KORVAL.DAT whose stream holds text as one block without pairs.
Bytes korpack_dat_of(const std::string& text) {
    Bytes dat = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(text.size())};
    for (char c : text) dat.push_back(static_cast<std::uint8_t>(c));
    dat.push_back(0x00);  // the end code, and the byte that stops at it
    dat.push_back(0x00);
    return dat;
}

class KorpackCli : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("korpack-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string text(const std::string& name) const {
        const Bytes b = get(name);
        return std::string(b.begin(), b.end());
    }
    // Exit status of korpack with `args`; its output in out.txt and err.txt.
    int korpack(const std::string& args) const {
        const std::string command = std::string("cd '") + dir.string() + "' && timeout 60 '" +
                                    KT_KORPACK_BIN + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(KorpackCli, PackUnpackAndInfo) {
    const Bytes data = sample_data::text(150000);
    put("game.bin", data);
    ASSERT_EQ(korpack("pack game.bin KORVAL.DAT"), 0);
    ASSERT_EQ(korpack("unpack KORVAL.DAT back.bin"), 0);
    EXPECT_EQ(get("back.bin"), data);
    EXPECT_EQ(text("err.txt"), "");
    ASSERT_EQ(korpack("info KORVAL.DAT"), 0);
    const std::string info = text("out.txt");
    const std::size_t stream = fs::file_size(dir / "KORVAL.DAT") - 12;
    EXPECT_NE(info.find("locator word: 0\nstream offset: 12\nstream length: " + std::to_string(stream) +
                        " bytes\nblocks: "),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("unpacked: 150000 bytes\nratio: "), std::string::npos) << info;
}

TEST_F(KorpackCli, DamageIsReportedWithAFailingStatus) {
    struct Case {
        const char* name;
        Bytes dat;
        const char* message;
    };
    const Bytes header = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    auto with_stream = [&](Bytes stream) {
        Bytes dat = header;
        dat.insert(dat.end(), stream.begin(), stream.end());
        return dat;
    };
    const Case cases[] = {
        {"short header", {0, 0}, "too short"},
        {"cut inside a run", with_stream({0x00, 0x00, 0x05, 0x61}), "before its end code"},
        {"cut between two runs", with_stream({0x00, 0x00, 0x01, 0x61}), "before its end code"},
        {"looping table", with_stream({0x02, 0xFF, 0x90, 0x61, 0x62, 0x90, 0x90, 0x63, 0x02, 0x90}), "loops"},
    };
    for (const Case& c : cases) {
        put("BAD.DAT", c.dat);
        EXPECT_NE(korpack("unpack BAD.DAT out.bin"), 0) << c.name;
        EXPECT_NE(text("err.txt").find(c.message), std::string::npos) << c.name << ": " << text("err.txt");
    }
    EXPECT_NE(korpack("unpack MISSING.DAT out.bin"), 0);
    EXPECT_NE(korpack("pack"), 0);
    EXPECT_NE(text("err.txt").find("usage"), std::string::npos);
}

// Creating the output would cut the input before it is read, however the
// two names lead to one file.
TEST_F(KorpackCli, AnOutputThatIsTheInputIsRefused) {
    const Bytes dat = korpack_dat_of("some game data, some game data");
    put("SAME.DAT", dat);
    fs::create_directories(dir / "sub");
    fs::create_symlink(dir / "SAME.DAT", dir / "sub" / "link.dat");
    fs::create_hard_link(dir / "SAME.DAT", dir / "hard.dat");
    for (const char* output : {"SAME.DAT", "./SAME.DAT", "sub/../SAME.DAT", "sub/link.dat", "hard.dat"}) {
        for (const char* command : {"unpack", "pack"}) {
            EXPECT_EQ(korpack(std::string(command) + " SAME.DAT " + output), 1) << command << " " << output;
            EXPECT_EQ(text("err.txt"),
                      std::string("korpack: cannot create ") + output + ": it is the input file SAME.DAT\n");
            EXPECT_EQ(get("SAME.DAT"), dat) << command << " " << output;
        }
    }
}

TEST_F(KorpackCli, EachFailureIsOneLineAndStatus1) {
    put("KORVAL.DAT", korpack_dat_of("data"));
    fs::create_directories(dir / "DATA");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"pack DATA out.dat", "cannot open DATA: Is a directory"},
        {"pack MISSING out.dat", "cannot open MISSING: No such file or directory"},
        {"unpack MISSING.DAT out.bin", "cannot open MISSING.DAT: No such file or directory"},
        {"unpack DATA out.bin", "cannot open DATA: Is a directory"},
        {"unpack KORVAL.DAT nowhere/out.bin", "cannot create nowhere/out.bin: No such file or directory"},
        {"unpack KORVAL.DAT DATA", "cannot create DATA: Is a directory"},
        {"info MISSING.DAT", "cannot open MISSING.DAT: No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(korpack(c.args), 1) << c.args;
        EXPECT_EQ(text("err.txt"), "korpack: " + c.message + "\n") << c.args;
    }
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// Each code the pair of the one before: 60 levels describe 2^59 bytes,
// which info counts without producing them.
TEST_F(KorpackCli, InfoCountsWhatATableDescribesWithoutExpandingIt) {
    Bytes dat = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 60, 0xFF, 0xC1, 0x81, 0x41};
    for (std::uint8_t code = 0xC2; code < 0xC1 + 60; ++code) {
        dat.insert(dat.end(),
                   {code, static_cast<std::uint8_t>(code - 1), static_cast<std::uint8_t>(code - 1)});
    }
    dat.insert(dat.end(), {static_cast<std::uint8_t>(0xC1 + 59), 0x00, 0x00});
    put("DEEP.DAT", dat);
    ASSERT_EQ(korpack("info DEEP.DAT"), 0) << text("err.txt");
    EXPECT_NE(text("out.txt").find("unpacked: 576460752303423488 bytes\n"), std::string::npos)
        << text("out.txt");
}

}  // namespace

#endif
