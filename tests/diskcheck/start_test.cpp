#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker_fixture.h"
#include "diskcheck/command_line.h"
#include "diskcheck/program_name.h"
#include "diskcheck/program_path.h"

namespace diskcheck {
namespace {

CommandLine parse(std::string_view tail) {
    const std::vector<std::uint8_t> bytes(tail.begin(), tail.end());
    return CommandLine::parse(bytes);
}

TEST(CommandLine, SplitsOnBlanksAndTabsWithQuotesGrouping) {
    struct Case {
        std::string_view tail;
        std::size_t count;
        std::string_view first;
        std::string_view second;
    };
    const std::vector<Case> cases = {
        {"", 0, "", ""},
        {"   \t ", 0, "", ""},
        {"build", 1, "build", ""},
        {" build kordisk1", 2, "build", "kordisk1"},
        {"build\tkordisk1 more words", 4, "build", "kordisk1"},
        {"build \"disk one\" x", 3, "build", "disk one"},
        {"build dis\"k o\"ne", 2, "build", "disk one"},
        {"build \"\"", 2, "build", ""},
        {"build \"open quote runs on", 2, "build", "open quote runs on"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.tail);
        EXPECT_EQ(line.count(), c.count) << c.tail;
        EXPECT_EQ(line.mode_word(), c.first) << c.tail;
        EXPECT_EQ(line.label(), c.second) << c.tail;
    }
}

TEST(ProgramPath, FollowsTheEnvironmentStrings) {
    dos::SimMachine sim;
    PathBuffer path;
    sim.set_environment({"PROMPT=$P$G", "PATH=C:\\DOS"}, "A:\\DISKCHEK.EXE");
    EXPECT_TRUE(program_path(sim.environment_block(), path));
    EXPECT_EQ(path.view(), "A:\\DISKCHEK.EXE");
    sim.set_environment({}, "C:\\SUB\\PG.COM");
    EXPECT_TRUE(program_path(sim.environment_block(), path));
    EXPECT_EQ(path.view(), "C:\\SUB\\PG.COM");

    // Blocks that end too soon give no path rather than a cut one.
    for (const std::vector<std::uint8_t>& block :
         {std::vector<std::uint8_t>{'A', '=', '1', 0, 0, 1, 0, 'C', ':', '\\', 'X'},
          std::vector<std::uint8_t>{'A', '=', '1'}, std::vector<std::uint8_t>{}}) {
        EXPECT_FALSE(program_path(block, path));
        EXPECT_EQ(path.size(), 0u);
    }
}

TEST(ProgramName, OwnNameIsTheLastComponentInUpperCase) {
    struct Case {
        std::string_view program;
        std::string_view own_name;
    };
    const std::vector<Case> cases = {
        {"A:\\DISKCHEK.EXE", "DISKCHEK.EXE"},
        {"C:\\TOOLS.D\\diskchek.exe", "DISKCHEK.EXE"},
        {"C:\\WORK\\DISKCHECK", "DISKCHECK"},
        {"C:DC.COM", "DC.COM"},
    };
    for (const Case& c : cases) {
        PathBuffer own;
        own_name_of(c.program, own);
        EXPECT_EQ(own.view(), c.own_name) << c.program;
    }
}

// How the walk knows the table's own copy, whichever form a listing gives.
TEST(ProgramName, SamePath) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"A:\\NWLRBBMQ", "A:\\NWLRBBMQ.", true},
        {"A:\\sub\\x.txt", "A:\\SUB\\X.TXT", true},
        {"A:\\NWLRBBMQ", "A:\\SUB\\NWLRBBMQ", false},
        {"A:\\AB", "A:\\ABC", false},
        {"A:\\AB.C", "A:\\AB", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

}  // namespace
}  // namespace diskcheck
