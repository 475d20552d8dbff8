#include "tools/mkdisks/command_line.h"

#include <gtest/gtest.h>

#include "tools/mkdisks/usage_error.h"

namespace mkdisks {
namespace {

Command parse(const std::vector<std::string>& args) {
    return parse_command_line(args, "built/install", "built/diskcheck");
}

TEST(CommandLine, MakeSetTakesFourOperandsAndTheBuiltPrograms) {
    const Command command = parse({"game.exe", "readme.txt", "data.lff", "out"});
    EXPECT_EQ(command.kind, Command::Kind::MAKE_SET);
    EXPECT_EQ(command.game_executable, "game.exe");
    EXPECT_EQ(command.readme, "readme.txt");
    EXPECT_EQ(command.data, "data.lff");
    EXPECT_EQ(command.out_dir, "out");
    EXPECT_EQ(command.install_program, "built/install");
    EXPECT_EQ(command.checker_program, "built/diskcheck");
    EXPECT_FALSE(command.images);
}

TEST(CommandLine, OptionsStandAnywhere) {
    const Command command =
        parse({"--images", "demo", "--install", "my/install", "out", "--diskcheck", "my/check"});
    EXPECT_EQ(command.kind, Command::Kind::DEMO);
    EXPECT_EQ(command.out_dir, "out");
    EXPECT_EQ(command.install_program, "my/install");
    EXPECT_EQ(command.checker_program, "my/check");
    EXPECT_TRUE(command.images);
    EXPECT_EQ(parse({"demo", "--help"}).kind, Command::Kind::HELP);
    EXPECT_EQ(parse({"--version"}).kind, Command::Kind::VERSION);
}

TEST(CommandLine, RefusesWhatItCannotFollow) {
    const std::vector<std::vector<std::string>> refused{
        {},
        {"game.exe", "readme.txt", "out"},
        {"demo"},
        {"demo", "out", "extra"},
        {"--install"},
        {"--disk-size", "2880", "demo", "out"},
        {"verify"},
    };
    for (const auto& args : refused) {
        EXPECT_THROW(parse(args), UsageError) << (args.empty() ? "(nothing)" : args[0]);
    }
}

TEST(CommandLine, WithoutBuiltProgramsTheFlagsAreNeeded) {
    EXPECT_THROW(parse_command_line({"demo", "out"}, "", "built/diskcheck"), UsageError);
    EXPECT_EQ(parse_command_line({"demo", "out", "--install", "i"}, "", "c").install_program, "i");
}

TEST(CommandLine, VerifyTakesDisksAndNeedsNoBuiltPrograms) {
    const Command command = parse_command_line({"verify", "--json", "disk1.img", "disk2"}, "", "");
    EXPECT_EQ(command.kind, Command::Kind::VERIFY);
    EXPECT_EQ(command.disks, (std::vector<std::filesystem::path>{"disk1.img", "disk2"}));
    EXPECT_TRUE(command.json);
    EXPECT_FALSE(command.hashes);
    EXPECT_TRUE(parse_command_line({"verify", "--hashes", "disk1.imd"}, "", "").hashes);
}

}  // namespace
}  // namespace mkdisks
