// mkdisks on small made-up game files: the split, the checker's table,
// the refusal of a set that does not fit, and the floppy images.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <tuple>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

// KORVAL.0 is copied as it is, so a large one leaves little room on disk 1
// and a little data (quickly packed) already spills over to disk 2.
class GameFolder {
  public:
    GameFolder(std::size_t game_size, std::size_t data_size) : root_("kit_mkdisks") {
        write_file(game(), "MZ" + std::string(game_size - 2, '\x90'));
        write_file(readme(), "KORVAL THRANE\r\nRead me.\r\n");
        write_file(data(), noise(data_size));
    }
    fs::path game() const { return root_.path() / "game.exe"; }
    fs::path readme() const { return root_.path() / "readme.txt"; }
    fs::path data() const { return root_.path() / "data.lff"; }
    fs::path out() const { return root_.path() / "out"; }

    kt_test::ProcessResult run_mkdisks(const std::vector<std::string>& options = {}) const {
        return run_in_shell("", with_operands(options));
    }
    std::vector<std::string> with_operands(std::vector<std::string> args) const {
        for (const fs::path& operand : {game(), readme(), data(), out()}) args.push_back(operand.string());
        return args;
    }
    // mkdisks with args, after the shell commands of `before`, with
    // SOURCE_DATE_EPOCH set to `epoch` or, when that is empty, unset.
    kt_test::ProcessResult run_in_shell(const std::string& before, const std::vector<std::string>& args,
                                        const std::string& epoch = "") const {
        kt_test::ProcessRun run;
        run.program = "/bin/sh";
        run.args = {"-c", before + "exec \"$0\" \"$@\"", KT_MKDISKS_PROGRAM};
        run.args.insert(run.args.end(), args.begin(), args.end());
        if (epoch.empty()) {
            run.unset_env.push_back("SOURCE_DATE_EPOCH");
        } else {
            run.env["SOURCE_DATE_EPOCH"] = epoch;
        }
        return kt_test::run_process(run);
    }
    fs::path path() const { return root_.path(); }

    std::string packed_data() const {
        kt_test::ProcessRun run;
        run.program = KT_KORPACK_PROGRAM;
        run.args = {"pack", data().string(), (root_.path() / "KORVAL.DAT").string()};
        const kt_test::ProcessResult result = kt_test::run_process(run);
        EXPECT_EQ(result.status, 0) << result.err;
        return read_file(root_.path() / "KORVAL.DAT");
    }

  private:
    kt_test::ScratchFolder root_;
};

// The checker's checksum: the byte sum with the last byte counted twice.
std::uint16_t file_sum(const std::string& bytes) {
    std::uint16_t sum = 0;
    for (const char c : bytes) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(c));
    if (!bytes.empty()) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(bytes.back()));
    return sum;
}

std::uint32_t word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes.at(at)) | static_cast<std::uint8_t>(bytes.at(at + 1)) << 8;
}

std::uintmax_t clusters(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir)) total += (entry.file_size() + 511) / 512;
    return total;
}

TEST(KitMkdisks, FillsDisk1WithKorval1AndShipsACheckerThatPassesIt) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const GameFolder folder(1'200'000, 300'000);
    const kt_test::ProcessResult result = folder.run_mkdisks();
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    const fs::path disk1 = folder.out() / "disk1";
    const fs::path disk2 = folder.out() / "disk2";
    EXPECT_EQ(file_names(disk1), (std::vector<std::string>{"DISKCHEK.EXE", "INSTALL.EXE", "KORVAL.0",
                                                           "KORVAL.1", "README.TXT"}));
    EXPECT_EQ(file_names(disk2), std::vector<std::string>{"KORVAL.2"});
    EXPECT_TRUE(read_file(disk1 / "KORVAL.1") + read_file(disk2 / "KORVAL.2") == folder.packed_data());
    EXPECT_TRUE(read_file(disk1 / "INSTALL.EXE") == read_file(KT_DOS_INSTALL_PROGRAM));
    EXPECT_TRUE(read_file(disk1 / "KORVAL.0") == read_file(folder.game()));
    EXPECT_TRUE(read_file(disk1 / "README.TXT") == read_file(folder.readme()));
    // Every cluster of the floppy is taken, KORVAL.1 to a whole number of them.
    EXPECT_EQ(clusters(disk1), 2847u);
    EXPECT_EQ(fs::file_size(disk1 / "KORVAL.1") % 512, 0u);
    EXPECT_GT(fs::file_size(disk2 / "KORVAL.2"), 0u);

    // The DOS checker, and its table right behind the load image that its
    // MZ header declares: disk 1's files in the order they were written.
    const std::string built = read_file(KT_DOS_DISKCHECK_PROGRAM);
    const std::string shipped = read_file(disk1 / "DISKCHEK.EXE");
    const std::size_t image = (word(built, 4) - 1) * 512 + word(built, 2);
    ASSERT_EQ(built.size(), image);
    ASSERT_EQ(shipped.size(), image + 34 + 4 * 130);
    EXPECT_TRUE(shipped.substr(0, image) == built);
    EXPECT_EQ(word(shipped, image), 4u);
    EXPECT_EQ(shipped.substr(image + 2, 32), "kordisk1" + std::string(24, '\0'));
    const char* names[] = {"KORVAL.0", "KORVAL.1", "INSTALL.EXE", "README.TXT"};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t record = image + 34 + 130 * i;
        const std::string path = std::string("A:\\") + names[i];
        EXPECT_EQ(shipped.substr(record, 128), path + std::string(128 - path.size(), '\0')) << i;
        EXPECT_EQ(word(shipped, record + 128), file_sum(read_file(disk1 / names[i]))) << names[i];
    }
}

// Disk 2 overflowing is refused the same way (see the split's unit tests).
TEST(KitMkdisks, RefusesASetThatDoesNotFitAndWritesNothing) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const GameFolder folder(1'440'000, 1000);
    const kt_test::ProcessResult result = folder.run_mkdisks();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("mkdisks: disk 1 overflows: INSTALL.EXE ("), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder.out() / "disk1"));
    EXPECT_FALSE(fs::exists(folder.out() / "disk2"));
}

// However a run fails, OUT keeps what it held: an image is never replaced
// (it is refused as a disk folder with files is), the demo's old game files
// stay, nothing half-made appears and no temporary is left. A file size
// limit stands in for a full disk (its signal ignored) and, with the signal
// left to stop it, for a run stopped while it writes.
TEST(KitMkdisks, AFailedRunLeavesTheOutputFolderAsItWas) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const std::string full_disk = "ulimit -f 8; trap '' XFSZ; ";
    const std::string stopped = "ulimit -f 8; ";
    struct Case {
        const char* name;
        std::vector<std::string> old_files;  // in OUT, a name ending in "/" an empty folder
        std::string before;
        std::vector<std::string> options;
        bool demo;
        std::string message;  // empty: stopped by the signal, no message
    };
    const Case cases[] = {
        {"an old disk1.img",
         {"disk1.img"},
         "",
         {"--images"},
         false,
         "disk1.img exists; remove it or choose another output folder."},
        {"an old disk2.img",
         {"disk2.img", "disk1/"},
         "",
         {"--images"},
         false,
         "disk2.img exists; remove it or choose another output folder."},
        {"an old demo disk1.img", {"disk1.img", "KORVAL.EXE"}, "", {"--images"}, true, "disk1.img exists"},
        {"disk2 holds a file", {"disk2/OLD.TXT"}, "", {}, false, "disk2 exists and is not an empty folder"},
        {"no checker", {"disk1/"}, "", {"--diskcheck", "nosuch.exe"}, false, "cannot find the checker"},
        {"a full disk",
         {"disk1/", "disk2/"},
         full_disk,
         {"--images"},
         false,
         "/disk1/KORVAL.0: File too large."},
        // Room for the disks' files but not for an image.
        {"a full disk at the images",
         {"disk1/"},
         "ulimit -f 2600; trap '' XFSZ; ",
         {"--images"},
         false,
         "/disk1.img: File too large."},
        {"a full disk under the demo",
         {"KORVAL.EXE", "README.TXT", "KORVAL.LFF"},
         full_disk,
         {"--images"},
         true,
         "File too large."},
        {"stopped while writing", {"disk1/"}, stopped, {"--images"}, false, ""},
        {"stopped while writing the demo", {"KORVAL.EXE", "README.TXT"}, stopped, {}, true, ""},
    };
    for (const Case& c : cases) {
        const GameFolder folder(1'200'000, 300'000);
        fs::create_directories(folder.out());
        write_file(folder.out() / "keep.txt", "mine");
        for (const std::string& name : c.old_files) {
            if (name.ends_with("/")) {
                fs::create_directories(folder.out() / name);
            } else {
                fs::create_directories((folder.out() / name).parent_path());
                write_file(folder.out() / name, "old " + name);
            }
        }
        const std::map<std::string, std::string> before = everything_in(folder.out());
        std::vector<std::string> args = c.options;
        if (c.demo) {
            args.insert(args.begin(), "demo");
            args.push_back(folder.out().string());
        } else {
            args = folder.with_operands(args);
        }
        const kt_test::ProcessResult r = folder.run_in_shell(c.before, args);
        EXPECT_FALSE(r.exited && r.status == 0) << c.name;
        const std::map<std::string, std::string> after = everything_in(folder.out());
        if (c.message.empty()) {
            EXPECT_FALSE(r.exited) << c.name << ": " << r.err;
            EXPECT_EQ(r.signal, SIGXFSZ) << c.name;
        } else {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
            EXPECT_EQ(lines_of(r.err).size(), 1u) << c.name << ": " << r.err;
        }
        EXPECT_TRUE(after == before) << c.name;
        EXPECT_EQ(file_names(folder.path()), (std::vector<std::string>{"data.lff", "game.exe", "out", "readme.txt"}))
            << c.name << ": a temporary is left beside OUT";
    }
}

// Each file's and folder's modification time, by its name under dir.
std::map<std::string, std::int64_t> times_in(const fs::path& dir) {
    std::map<std::string, std::int64_t> times;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0)
            times[fs::relative(entry.path(), dir).string()] = st.st_mtime;
    }
    return times;
}

// The time and date words of each entry in a 1.44 MB image's root
// directory (sector 19, 224 entries), the label's too, by its 11 bytes.
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> root_stamps(const std::string& image) {
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> stamps;
    for (std::size_t at = 19 * 512; at < 19 * 512 + 224 * 32 && image.at(at) != 0; at += 32) {
        stamps[image.substr(at, 11)] = {word(image, at + 22), word(image, at + 24)};
    }
    return stamps;
}

// The image with every root entry's time and date zeroed.
std::string without_stamps(std::string image) {
    for (std::size_t at = 19 * 512; at < 19 * 512 + 224 * 32; at += 32) image.replace(at + 22, 4, 4, '\0');
    return image;
}

// The same inputs make the same folders and images to the byte, whatever
// the times of the input files: every time in them is SOURCE_DATE_EPOCH's,
// or 1980-01-01 00:00:00 UTC without it, and nothing else differs.
TEST(KitMkdisks, TheSameInputsMakeTheSameSetToTheByte) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const GameFolder folder(1'200'000, 300'000);
    // Copies of the programs shipped, so that their times can change too.
    const fs::path install = folder.path() / "install.exe";
    const fs::path checker = folder.path() / "diskchek.exe";
    fs::copy_file(KT_DOS_INSTALL_PROGRAM, install);
    fs::copy_file(KT_DOS_DISKCHECK_PROGRAM, checker);
    const std::vector<fs::path> inputs{folder.game(), folder.readme(), folder.data(), install, checker};
    auto make = [&](const std::string& out, const std::string& epoch) {
        std::vector<std::string> args{"--images", "--install", install.string(), "--diskcheck",
                                      checker.string()};
        for (const fs::path& input : {folder.game(), folder.readme(), folder.data()})
            args.push_back(input.string());
        args.push_back((folder.path() / out).string());
        const kt_test::ProcessResult r = folder.run_in_shell("", args, epoch);
        EXPECT_EQ(r.status, 0) << out << ": " << r.err;
        return folder.path() / out;
    };
    const fs::path first = make("first", "1700000000");
    for (const fs::path& input : inputs)
        fs::last_write_time(input, fs::file_time_type::clock::now() + std::chrono::hours(5));
    const fs::path again = make("again", "1700000000");
    EXPECT_TRUE(everything_in(first) == everything_in(again));
    EXPECT_EQ(times_in(first), times_in(again));

    const fs::path later = make("later", "1800000000");
    const fs::path unset = make("unset", "");
    for (const auto& [out, seconds, time, date] :
         {std::tuple{first, 1700000000, 0xB1AAu, 0x576Eu}, std::tuple{later, 1800000000, 0x4000u, 0x5E2Fu},
          std::tuple{unset, 315532800, 0x0000u, 0x0021u}}) {
        const std::map<std::string, std::int64_t> times = times_in(out);
        EXPECT_EQ(times.size(), 10u) << out;  // 2 folders, the 6 files in them, 2 images
        for (const auto& [name, mtime] : times) EXPECT_EQ(mtime, seconds) << out << " " << name;
        for (const char* image : {"disk1.img", "disk2.img"}) {
            const std::string bytes = read_file(out / image);
            const auto stamps = root_stamps(bytes);
            EXPECT_EQ(stamps.size(), std::string(image) == "disk1.img" ? 6u : 2u) << out << " " << image;
            for (const auto& [name, stamp] : stamps) {
                EXPECT_EQ(stamp, std::pair(time, date)) << out << " " << image << " " << name;
            }
            EXPECT_TRUE(without_stamps(bytes) == without_stamps(read_file(first / image)))
                << out << " " << image;
        }
    }

    const kt_test::ProcessResult bad =
        folder.run_in_shell("", {"demo", (folder.path() / "bad").string()}, "soon");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "mkdisks: SOURCE_DATE_EPOCH=soon is not a whole number of seconds since 1970.\n");
    EXPECT_FALSE(fs::exists(folder.path() / "bad"));
}

TEST(KitMkdisks, TheDemoMadeTwiceIsTheSameToTheByte) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const GameFolder folder(1000, 1000);
    for (const char* out : {"first", "again"}) {
        const kt_test::ProcessResult r =
            folder.run_in_shell("", {"demo", "--images", (folder.path() / out).string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_TRUE(everything_in(folder.path() / "first") == everything_in(folder.path() / "again"));
    EXPECT_EQ(times_in(folder.path() / "first"), times_in(folder.path() / "again"));
    EXPECT_EQ(times_in(folder.path() / "first").size(), 13u);  // and the game's 3 files beside
}

TEST(KitMkdisks, WritesFloppyImagesHoldingTheDiskFiles) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::mkdisks, kt_test::built::korpack, kt_test::built::dos_install,
                         kt_test::built::dos_diskchek);
    const fs::path mcopy = kt_test::find_tool("mcopy");
    if (mcopy.empty()) GTEST_SKIP() << kt_test::missing_tools({"mcopy"}) << ": mtools";
    const GameFolder folder(1'200'000, 300'000);
    const kt_test::ProcessResult result = folder.run_mkdisks({"--images"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    for (const auto& [disk, name] : {std::pair{"disk1", "KORVAL.1"}, std::pair{"disk2", "KORVAL.2"}}) {
        const fs::path image = folder.out() / (std::string(disk) + ".img");
        EXPECT_EQ(fs::file_size(image), 1'474'560u) << image;
        const kt_test::ProcessResult copied =
            outside_tool("mcopy", {"-i", image.string(), std::string("::") + name, "-"});
        EXPECT_EQ(copied.status, 0) << copied.err;
        EXPECT_TRUE(copied.out == read_file(folder.out() / disk / name)) << name << " differs on " << image;
        if (const fs::path fsck = kt_test::find_tool("fsck.fat"); !fsck.empty()) {
            kt_test::ProcessRun check;
            check.program = fsck.string();
            check.args = {"-n", image.string()};
            const kt_test::ProcessResult checked = kt_test::run_process(check);
            EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        }
    }
}

}  // namespace
}  // namespace kit_test
