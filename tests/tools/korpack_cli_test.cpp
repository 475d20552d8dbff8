// The korpack program itself: its three commands and its exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/built_programs.h"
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
        KT_SKIP_UNLESS_BUILT(kt_test::built::korpack);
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
    // Exit status of korpack with `args`, after the shell commands of
    // `before`; its output in out.txt and err.txt.
    int korpack(const std::string& args, const std::string& before = "") const {
        const std::string command = std::string("cd '") + dir.string() + "' && " + before + "timeout 60 '" +
                                    KT_KORPACK_PROGRAM + "' " + args + " >out.txt 2>err.txt";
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

// A failed read or write is reported with its own reason. /dev/full takes
// no byte (ENOSPC); /proc/self/clear_refs opens for reading only as root,
// and a read of it fails with EINVAL.
TEST_F(KorpackCli, AReadOrWriteFailureSaysWhy) {
    put("game.bin", sample_data::noise(300000));
    EXPECT_EQ(korpack("pack game.bin /dev/full"), 1);
    EXPECT_EQ(text("err.txt"), "korpack: cannot write /dev/full: No space left on device\n");
    if (::geteuid() != 0) GTEST_SKIP() << "/proc/self/clear_refs opens for reading only as root";
    for (const char* command : {"pack", "unpack", "info", "test"}) {
        const std::string args = std::string(command) + " /proc/self/clear_refs" +
                                 (command[0] == 'p' || command[0] == 'u' ? " out.bin" : "");
        EXPECT_EQ(korpack(args), 1) << args;
        EXPECT_EQ(text("err.txt"), "korpack: cannot read /proc/self/clear_refs: Invalid argument\n") << args;
    }
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

// Every name in the folder but korpack's own out.txt and err.txt.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "out.txt" && name != "err.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// However a run fails, the file at the output's name keeps its bytes, the
// message names that file, and no temporary is left beside it. A file size
// limit stands in for a full disk (its signal ignored) and, with the signal
// left to stop it, for a run stopped while it writes.
TEST_F(KorpackCli, AFailedRunLeavesTheOutputAsItWas) {
    const Bytes data = sample_data::text(150000);
    put("game.bin", data);
    ASSERT_EQ(korpack("pack game.bin GOOD.DAT"), 0);
    const Bytes header = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    Bytes cut = header;
    cut.insert(cut.end(), {0x00, 0x00, 0x05, 0x61});
    put("EMPTY.DAT", {});
    put("JUNK.DAT", {'j', 'u', 'n', 'k', 0});
    put("CUT.DAT", cut);
    fs::create_directories(dir / "DATA");
    const std::string full_disk = "ulimit -f 8; trap '' XFSZ; ";
    const std::string stopped = "ulimit -f 8; ";
    struct Case {
        std::string args;
        std::string before;
        std::string message;  // empty: stopped, no message
    };
    const Case cases[] = {
        {"unpack EMPTY.DAT keep.out", "", "bad packed data in EMPTY.DAT: the file is too short"},
        {"unpack JUNK.DAT keep.out", "", "bad packed data in JUNK.DAT: the file is too short"},
        {"unpack CUT.DAT keep.out", "", "bad packed data in CUT.DAT: "},
        {"unpack MISSING.DAT keep.out", "", "cannot open MISSING.DAT: No such file or directory"},
        {"unpack DATA keep.out", "", "cannot open DATA: Is a directory"},
        {"pack DATA keep.out", "", "cannot open DATA: Is a directory"},
        {"unpack GOOD.DAT keep.out", full_disk, "cannot write keep.out: File too large"},
        {"pack game.bin keep.out", full_disk, "cannot write keep.out: File too large"},
        {"unpack GOOD.DAT keep.out", stopped, ""},
        {"pack game.bin keep.out", stopped, ""},
    };
    const Bytes precious = {'m', 'i', 'n', 'e'};
    for (const Case& c : cases) {
        put("keep.out", precious);
        fs::permissions(dir / "keep.out", fs::perms::owner_read | fs::perms::owner_write);
        const std::vector<std::string> before = names_in(dir);
        EXPECT_NE(korpack(c.args, c.before), 0) << c.args;
        EXPECT_EQ(get("keep.out"), precious) << c.args;
        if (!c.message.empty()) {
            const std::string err = text("err.txt");
            EXPECT_NE(err.find("korpack: " + c.message), std::string::npos) << c.args << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        EXPECT_EQ(names_in(dir), before) << c.args;
    }
    // A run that succeeds replaces the file whole, its permissions kept.
    ASSERT_EQ(korpack("unpack GOOD.DAT keep.out"), 0) << text("err.txt");
    EXPECT_EQ(get("keep.out"), data);
    EXPECT_EQ(fs::status(dir / "keep.out").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A run stopped while it waits for more input (a pipe that stays open):
// an interrupt, SIGTERM or SIGHUP removes its temporary and it ends of
// that signal; SIGKILL cannot be caught and leaves the hidden temporary.
// Either way the old output keeps its bytes.
TEST_F(KorpackCli, AStoppedRunLeavesTheOutputAsItWas) {
    const Bytes precious = {'m', 'i', 'n', 'e'};
    const fs::path fifo = dir / "input.fifo";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        put("keep.dat", precious);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(signal, SIG_DFL);  // as a shell may have started the test with it ignored
            if (::chdir(dir.c_str()) == 0)
                ::execl(KT_KORPACK_PROGRAM, "korpack", "pack", "input.fifo", "keep.dat", nullptr);
            ::_exit(127);
        }
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const Bytes some = sample_data::text(5000);
        ASSERT_EQ(::write(writer, some.data(), some.size()), static_cast<ssize_t>(some.size()));
        auto temporaries = [&] {
            std::vector<std::string> found;
            for (const std::string& name : names_in(dir))
                if (name.starts_with(".keep.dat.")) found.push_back(name);
            return found;
        };
        for (int wait = 0; wait < 2000 && temporaries().empty(); ++wait) ::usleep(5000);
        EXPECT_EQ(temporaries().size(), 1u) << signal;
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
        EXPECT_EQ(get("keep.dat"), precious) << signal;
        EXPECT_EQ(temporaries().size(), signal == SIGKILL ? 1u : 0u) << signal;
        for (const std::string& name : temporaries()) fs::remove(dir / name);
        fs::remove(fifo);
    }
}

// A device holds nothing to keep: unpacking into /dev/null checks the
// data, and the device stays a device.
TEST_F(KorpackCli, ADeviceIsWrittenAsItIs) {
    put("game.bin", sample_data::text(100000));
    put("KORVAL.DAT", korpack_dat_of("some game data"));
    EXPECT_EQ(korpack("unpack KORVAL.DAT /dev/null"), 0) << text("err.txt");
    EXPECT_EQ(korpack("pack game.bin /dev/null"), 0) << text("err.txt");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    for (const std::string& name : names_in("/dev")) EXPECT_FALSE(name.starts_with(".null.")) << name;
}

// The output is written beside the file a link leads to, which it
// replaces; the link stays.
TEST_F(KorpackCli, AnOutputThatIsALinkReplacesTheFileItLeadsTo) {
    put("KORVAL.DAT", korpack_dat_of("linked data"));
    fs::create_directories(dir / "real");
    put("real/data.lff", {'o', 'l', 'd'});
    fs::create_symlink(fs::path("real") / "data.lff", dir / "link.lff");
    ASSERT_EQ(korpack("unpack KORVAL.DAT link.lff"), 0) << text("err.txt");
    EXPECT_TRUE(fs::is_symlink(dir / "link.lff"));
    EXPECT_EQ(text("real/data.lff"), "linked data");
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"data.lff"});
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
