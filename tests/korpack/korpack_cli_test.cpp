// The korpack program itself: its three commands and its exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/built_programs.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/sample_data.h"
#include "tests/support/scratch_folder.h"
#include "tools/korpack/dat_unpacker.h"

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
    kt_test::ScratchFolder dir{"korpack-cli"};
    kt_test::ProcessResult last;  // of the latest korpack()

    void SetUp() override { KT_SKIP_UNLESS_BUILT(kt_test::built::korpack); }

    void put(const std::string& name, const Bytes& bytes) const { kt_test::write_file(dir / name, bytes); }
    Bytes get(const std::string& name) const { return kt_test::read_bytes(dir / name); }
    std::string text(const std::string& name) const { return kt_test::read_file(dir / name); }

    // Exit status of korpack in the folder with `args`, words parted by
    // spaces, and what else `run` sets; -1 where a signal ended it. What it
    // printed is in `last`.
    int korpack(const std::string& args, kt_test::ProcessRun run = {}) {
        run.program = KT_KORPACK_PROGRAM;
        for (std::size_t start = 0; start < args.size();) {
            const std::size_t end = std::min(args.find(' ', start), args.size());
            if (end > start) run.args.push_back(args.substr(start, end - start));
            start = end + 1;
        }
        run.working_dir = dir.path();
        run.give_up_after = std::chrono::seconds(60);
        last = kt_test::run_process(run);
        return last.exited ? last.status : -1;
    }
};

// Many windows, each written while the next is filled.
TEST_F(KorpackCli, ALongStreamUnpacksWhole) {
    const Bytes data = sample_data::text(3 << 20);
    put("game.bin", data);
    ASSERT_EQ(korpack("pack game.bin KORVAL.DAT"), 0);
    ASSERT_EQ(korpack("unpack KORVAL.DAT back.bin"), 0) << last.err;
    EXPECT_TRUE(get("back.bin") == data);
}

TEST_F(KorpackCli, PackUnpackAndInfo) {
    const Bytes data = sample_data::text(150000);
    put("game.bin", data);
    ASSERT_EQ(korpack("pack game.bin KORVAL.DAT"), 0);
    ASSERT_EQ(korpack("unpack KORVAL.DAT back.bin"), 0);
    EXPECT_EQ(get("back.bin"), data);
    EXPECT_EQ(last.err, "");
    ASSERT_EQ(korpack("info KORVAL.DAT"), 0);
    const std::string info = last.out;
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
        EXPECT_NE(last.err.find(c.message), std::string::npos) << c.name << ": " << last.err;
    }
    EXPECT_NE(korpack("unpack MISSING.DAT out.bin"), 0);
    EXPECT_NE(korpack("pack"), 0);
    EXPECT_NE(last.err.find("usage"), std::string::npos);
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
            EXPECT_EQ(last.err,
                      std::string("korpack: cannot create ") + output + ": it is the input file SAME.DAT\n");
            EXPECT_EQ(get("SAME.DAT"), dat) << command << " " << output;
        }
    }
}

// From a pipe the installer's seeks are reads forward, which reach every
// stream korpack packs; a stream that lies before its offset field (here
// at 0, the locator word its first bytes) would need the pipe to go back.
TEST_F(KorpackCli, APipeIsReadForwardAndAStreamBehindItsFieldsNeedsAFile) {
    const Bytes data = sample_data::text(100000);
    put("game.bin", data);
    ASSERT_EQ(korpack("pack game.bin KORVAL.DAT"), 0);
    const Bytes good = get("KORVAL.DAT");
    Bytes junk = good;
    junk.insert(junk.end(), {'j', 'u', 'n', 'k'});
    const Bytes behind = {0, 0, 2, 'h', 'i', 0, 0, 0, 0, 0, 0, 0};
    put("BEHIND.DAT", behind);
    ASSERT_EQ(korpack("unpack BEHIND.DAT hi.bin"), 0) << last.err;
    EXPECT_EQ(text("hi.bin"), "hi");
    const std::string needs_file =
        "korpack: cannot read /dev/stdin: its packed stream begins before the end of its offset field, which "
        "input that cannot seek (a pipe) cannot go back to: give it as a file\n";
    struct Case {
        std::string args;
        Bytes input;
        int status;
        std::string out;
        std::string err;
    };
    const std::string size = std::to_string(good.size());
    const Case cases[] = {
        {"unpack /dev/stdin back.bin", good, 0, "", ""},
        {"test /dev/stdin", good, 0, "/dev/stdin: OK, unpacks to 100000 bytes\n", ""},
        {"test /dev/stdin", junk, 1, "",
         "korpack: bad packed data in /dev/stdin at offset " + std::to_string(good.size() - 1) +
             ": an end code there leaves the 4 bytes after it unread\n"},
        {"info /dev/stdin", good, 0,
         "locator word: 0\nstream offset: 12\nstream length: " + std::to_string(good.size() - 12) +
             " bytes\n",
         ""},
        {"unpack /dev/stdin hi.bin", behind, 1, "", needs_file},
        {"test /dev/stdin", behind, 1, "", needs_file},
        {"info /dev/stdin", behind, 1, "", needs_file},
    };
    for (const Case& c : cases) {
        kt_test::ProcessRun run;
        run.input.assign(c.input.begin(), c.input.end());
        EXPECT_EQ(korpack(c.args, std::move(run)), c.status) << c.args;
        EXPECT_TRUE(last.out.starts_with(c.out)) << c.args << ": " << last.out;
        EXPECT_EQ(last.err, c.err) << c.args;
    }
    EXPECT_EQ(get("back.bin"), data);
    EXPECT_EQ(text("hi.bin"), "hi");
}

// `--` ends the options, so that a name may begin with --; before it, an
// option korpack does not know is a usage error.
TEST_F(KorpackCli, DoubleDashEndsTheOptions) {
    put("--odd.dat", korpack_dat_of("odd data"));
    EXPECT_EQ(korpack("unpack -- --odd.dat --out"), 0) << last.err;
    EXPECT_EQ(text("--out"), "odd data");
    EXPECT_EQ(korpack("info -- --odd.dat"), 0) << last.err;
    EXPECT_NE(last.out.find("\nunpacked: 8 bytes\n"), std::string::npos) << last.out;
    EXPECT_EQ(korpack("unpack --odd.dat out"), 2);
    EXPECT_TRUE(last.err.starts_with("korpack: unknown option --odd.dat\nusage: korpack pack")) << last.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(korpack("info KORVAL.DAT --version"), 0);
    EXPECT_TRUE(last.out.starts_with("korpack (korval-kit) ")) << last.out;
    EXPECT_EQ(korpack("-- --version"), 2);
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
        EXPECT_EQ(last.err, "korpack: " + c.message + "\n") << c.args;
    }
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// A failed read or write is reported with its own reason. /dev/full takes
// no byte (ENOSPC); /proc/self/clear_refs opens for reading only as root,
// and a read of it fails with EINVAL.
TEST_F(KorpackCli, AReadOrWriteFailureSaysWhy) {
    put("game.bin", sample_data::noise(300000));
    EXPECT_EQ(korpack("pack game.bin /dev/full"), 1);
    EXPECT_EQ(last.err, "korpack: cannot write /dev/full: No space left on device\n");
    if (::geteuid() != 0) GTEST_SKIP() << "/proc/self/clear_refs opens for reading only as root";
    for (const char* command : {"pack", "unpack", "info", "test"}) {
        const std::string args = std::string(command) + " /proc/self/clear_refs" +
                                 (command[0] == 'p' || command[0] == 'u' ? " out.bin" : "");
        EXPECT_EQ(korpack(args), 1) << args;
        EXPECT_EQ(last.err, "korpack: cannot read /proc/self/clear_refs: Invalid argument\n") << args;
    }
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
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
    kt_test::ProcessRun stopped;
    stopped.file_size_limit = 8192;
    kt_test::ProcessRun full_disk = stopped;
    full_disk.ignored_signals = {SIGXFSZ};
    // Repeats without pairs that unpack to several windows, the disk full
    // after the second.
    Bytes long_dat = header;
    long_dat.insert(long_dat.end(), {0x00, 0x00});
    Bytes long_data;
    for (int k = 0; k < 80; ++k) {
        const auto value = static_cast<std::uint8_t>('a' + k % 26);
        long_dat.insert(long_dat.end(), {0xFF, 0xFF, value});
        long_data.insert(long_data.end(), 16383, value);
    }
    long_dat.insert(long_dat.end(), {0x00, 0x00});
    put("LONG.DAT", long_dat);
    kt_test::ProcessRun full_later = full_disk;
    full_later.file_size_limit = 600000;
    struct Case {
        std::string args;
        kt_test::ProcessRun limits;
        std::string message;  // empty: stopped by SIGXFSZ, no message
    };
    const Case cases[] = {
        {"unpack EMPTY.DAT keep.out", {}, "bad packed data in EMPTY.DAT: the file is too short"},
        {"unpack JUNK.DAT keep.out", {}, "bad packed data in JUNK.DAT: the file is too short"},
        {"unpack CUT.DAT keep.out", {}, "bad packed data in CUT.DAT: "},
        {"unpack MISSING.DAT keep.out", {}, "cannot open MISSING.DAT: No such file or directory"},
        {"unpack DATA keep.out", {}, "cannot open DATA: Is a directory"},
        {"pack DATA keep.out", {}, "cannot open DATA: Is a directory"},
        {"unpack GOOD.DAT keep.out", full_disk, "cannot write keep.out: File too large"},
        {"unpack LONG.DAT keep.out", full_later, "cannot write keep.out: File too large"},
        {"pack game.bin keep.out", full_disk, "cannot write keep.out: File too large"},
        {"unpack GOOD.DAT keep.out", stopped, ""},
        {"pack game.bin keep.out", stopped, ""},
    };
    const Bytes precious = {'m', 'i', 'n', 'e'};
    for (const Case& c : cases) {
        put("keep.out", precious);
        fs::permissions(dir / "keep.out", fs::perms::owner_read | fs::perms::owner_write);
        const std::vector<std::string> before = names_in(dir.path());
        EXPECT_NE(korpack(c.args, c.limits), 0) << c.args;
        EXPECT_EQ(get("keep.out"), precious) << c.args;
        if (!c.message.empty()) {
            const std::string& err = last.err;
            EXPECT_NE(err.find("korpack: " + c.message), std::string::npos) << c.args << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(last.signal, SIGXFSZ) << c.args;
        }
        EXPECT_EQ(names_in(dir.path()), before) << c.args;
    }
    // A run that succeeds replaces the file whole, its permissions kept.
    ASSERT_EQ(korpack("unpack GOOD.DAT keep.out"), 0) << last.err;
    EXPECT_EQ(get("keep.out"), data);
    EXPECT_EQ(fs::status(dir / "keep.out").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(korpack("unpack LONG.DAT keep.out"), 0) << last.err;
    EXPECT_EQ(get("keep.out"), long_data);
}

// A run stopped while it waits for more input (a pipe that stays open):
// an interrupt, SIGTERM or SIGHUP removes its temporary and it ends of
// that signal; SIGKILL cannot be caught and leaves the hidden temporary.
// Either way the old output keeps its bytes.
TEST_F(KorpackCli, AStoppedRunLeavesTheOutputAsItWas) {
    const Bytes precious = {'m', 'i', 'n', 'e'};
    const fs::path fifo = dir / "input.fifo";
    const Bytes some = sample_data::text(5000);
    auto temporaries = [&] {
        std::vector<std::string> found;
        for (const std::string& name : names_in(dir.path()))
            if (name.starts_with(".keep.dat.")) found.push_back(name);
        return found;
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        put("keep.dat", precious);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Held open until korpack has ended, so that it never reads the end.
        int writer = -1;
        bool fed = false;
        std::size_t temporaries_when_signalled = 0;
        kt_test::ProcessRun run;
        run.while_running = [&] {
            // The fifo opens for writing once korpack has it open for reading.
            for (int wait = 0; wait < 2000 && writer < 0; ++wait) {
                writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer < 0) ::usleep(5000);
            }
            fed =
                writer >= 0 && ::write(writer, some.data(), some.size()) == static_cast<ssize_t>(some.size());
            for (int wait = 0; fed && wait < 2000 && temporaries().empty(); ++wait) ::usleep(5000);
            temporaries_when_signalled = temporaries().size();
        };
        run.then_signal = signal;
        korpack("pack input.fifo keep.dat", std::move(run));
        if (writer >= 0) ::close(writer);
        EXPECT_TRUE(fed) << signal;
        EXPECT_EQ(temporaries_when_signalled, 1u) << signal;
        EXPECT_TRUE(!last.exited && last.signal == signal) << signal << ": " << last.signal << last.err;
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
    EXPECT_EQ(korpack("unpack KORVAL.DAT /dev/null"), 0) << last.err;
    EXPECT_EQ(korpack("pack game.bin /dev/null"), 0) << last.err;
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
    ASSERT_EQ(korpack("unpack KORVAL.DAT link.lff"), 0) << last.err;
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
    ASSERT_EQ(korpack("info DEEP.DAT"), 0) << last.err;
    EXPECT_NE(last.out.find("unpacked: 576460752303423488 bytes\n"), std::string::npos) << last.out;
}

}  // namespace
