// mkdisks on small made-up game files: the split, the checker's table,
// the refusal of a set that does not fit, and the floppy images.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/tool_lookup.h"

#if defined(KT_MKDISKS_BIN) && defined(KT_KORPACK_BIN) && defined(KT_DOS_INSTALL_EXE) && \
    defined(KT_DOS_DISKCHEK_EXE)

namespace kit_test {
namespace {

// Bytes no packer shrinks, so KORVAL.DAT is about as long as the data.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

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
        kt_test::ProcessRun run;
        run.program = KT_MKDISKS_BIN;
        run.args = options;
        for (const fs::path& operand : {game(), readme(), data(), out()})
            run.args.push_back(operand.string());
        return kt_test::run_process(run);
    }

    std::string packed_data() const {
        kt_test::ProcessRun run;
        run.program = KT_KORPACK_BIN;
        run.args = {"pack", data().string(), (root_.path() / "KORVAL.DAT").string()};
        const kt_test::ProcessResult result = kt_test::run_process(run);
        EXPECT_EQ(result.status, 0) << result.err;
        return read_file(root_.path() / "KORVAL.DAT");
    }

  private:
    TempDir root_;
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
    const GameFolder folder(1'200'000, 300'000);
    const kt_test::ProcessResult result = folder.run_mkdisks();
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    const fs::path disk1 = folder.out() / "disk1";
    const fs::path disk2 = folder.out() / "disk2";
    EXPECT_EQ(file_names(disk1), (std::vector<std::string>{"DISKCHEK.EXE", "INSTALL.EXE", "KORVAL.0",
                                                           "KORVAL.1", "README.TXT"}));
    EXPECT_EQ(file_names(disk2), std::vector<std::string>{"KORVAL.2"});
    EXPECT_TRUE(read_file(disk1 / "KORVAL.1") + read_file(disk2 / "KORVAL.2") == folder.packed_data());
    EXPECT_TRUE(read_file(disk1 / "INSTALL.EXE") == read_file(KT_DOS_INSTALL_EXE));
    EXPECT_TRUE(read_file(disk1 / "KORVAL.0") == read_file(folder.game()));
    EXPECT_TRUE(read_file(disk1 / "README.TXT") == read_file(folder.readme()));
    // Every cluster of the floppy is taken, KORVAL.1 to a whole number of them.
    EXPECT_EQ(clusters(disk1), 2847u);
    EXPECT_EQ(fs::file_size(disk1 / "KORVAL.1") % 512, 0u);
    EXPECT_GT(fs::file_size(disk2 / "KORVAL.2"), 0u);

    // The DOS checker, and its table right behind the load image that its
    // MZ header declares: disk 1's files in the order they were written.
    const std::string built = read_file(KT_DOS_DISKCHEK_EXE);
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
    const GameFolder folder(1'440'000, 1000);
    const kt_test::ProcessResult result = folder.run_mkdisks();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("mkdisks: disk 1 overflows: INSTALL.EXE ("), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder.out() / "disk1"));
    EXPECT_FALSE(fs::exists(folder.out() / "disk2"));
}

TEST(KitMkdisks, WritesFloppyImagesHoldingTheDiskFiles) {
    const fs::path mcopy = kt_test::find_tool("mcopy");
    if (mcopy.empty()) GTEST_SKIP() << kt_test::missing_tools({"mcopy"}) << ": mtools";
    const GameFolder folder(1'200'000, 300'000);
    const kt_test::ProcessResult result = folder.run_mkdisks({"--images"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    for (const auto& [disk, name] : {std::pair{"disk1", "KORVAL.1"}, std::pair{"disk2", "KORVAL.2"}}) {
        const fs::path image = folder.out() / (std::string(disk) + ".img");
        EXPECT_EQ(fs::file_size(image), 1'474'560u) << image;
        kt_test::ProcessRun run;
        run.program = mcopy.string();
        run.args = {"-i", image.string(), std::string("::") + name, "-"};
        run.env["MTOOLS_SKIP_CHECK"] = "1";
        const kt_test::ProcessResult copied = kt_test::run_process(run);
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

#endif
