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
        {"dat"},
        {"dat", "--json", "disk1.img"},
        {"demo", "out", "--dat", "set.dat"},
        {"verify", "disk1", "--dat"},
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

// "--" ends the options: a disk may be named like one.
TEST(CommandLine, TwoDashesEndTheOptions) {
    const Command command = parse_command_line({"verify", "--json", "--", "--hashes", "-h", "--"}, "", "");
    EXPECT_EQ(command.kind, Command::Kind::VERIFY);
    EXPECT_TRUE(command.json);
    EXPECT_FALSE(command.hashes);
    EXPECT_EQ(command.disks, (std::vector<std::filesystem::path>{"--hashes", "-h", "--"}));
    EXPECT_EQ(parse({"--", "demo", "out"}).out_dir, "out");
    EXPECT_EQ(parse({"-h"}).kind, Command::Kind::HELP);
}

TEST(CommandLine, DatAndVerifyAgainstADat) {
    const Command dat = parse_command_line({"dat", "disk1.imd", "disk2.imd"}, "", "");
    EXPECT_EQ(dat.kind, Command::Kind::DAT);
    EXPECT_EQ(dat.disks.size(), 2u);
    EXPECT_EQ(parse_command_line({"verify", "--dat", "set.dat", "disk1.img"}, "", "").dat, "set.dat");
}

// The words alone tell whether a JSON document is owed, before they are
// understood.
TEST(CommandLine, VerifyWithJsonIsKnownFromTheWordsAlone) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"verify", "--json"}, true},
        {{"--json", "verify", "--bogus"}, true},
        {{"--dat", "verify", "--json", "demo"}, false},  // "verify" is --dat's file
        {{"--json", "--", "verify"}, true},
        {{"verify", "--", "--json"}, false},  // a disk of that name
        {{"demo", "--json", "verify"}, false},
        {{"verify", "disk1"}, false},
    };
    for (const auto& [args, json] : cases) EXPECT_EQ(wants_json(args), json) << args[0] << " " << args[1];
}

}  // namespace
}  // namespace mkdisks
