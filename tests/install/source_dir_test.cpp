/*
 * Checks how the installer finds the directory it was started from, and how text is tidied in
 * place. find_source_dir reads the program path that follows the environment strings, keeps its
 * directory part in capitals in source_dir, or ends the run with code 2 and a framed message. The
 * cases cover the 80-character limit, paths without drive and root, and blocks cut short.
 * normalise_text is tested separately on scratch memory.
 */
#include "install/source_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::exit_code_of;
using testing::InstallTest;

using SourceDirTest = InstallTest;

const std::string REFUSED = dialogue::framed(dialogue::NO_SOURCE_DIR);

TEST_F(SourceDirTest, DirectoryOfTheProgramPath) {
    // The field holds 80 characters and a closing zero. 3 + 77 characters just fit and one more is
    // refused, while the 73-character directory passes although its full path has 85, so the limit
    // applies to the directory alone.
    const std::string dir80 = "C:\\" + std::string(77, 'D');
    const std::string dir81 = dir80 + "E";
    const std::string dir73 = "C:\\" + std::string(70, 'D');
    struct Case {
        std::vector<std::string> strings;
        std::string path;
        std::optional<std::string> dir;  // empty: refused
    };
    const Case cases[] = {
        {{"PATH=C:\\DOS", "TEMP=C:\\TEMP"}, "C:\\GAMES\\INST\\INSTALL.EXE", "C:\\GAMES\\INST"},
        {{}, "A:\\INSTALL.EXE", "A:"},
        {{"PROMPT=$P$G"}, "a:\\sub\\install.exe", "A:\\SUB"},
        {{}, dir80 + "\\I.EXE", dir80},
        {{}, dir73 + "\\INSTALL.EXE", dir73},  // a long path whose directory fits
        {{}, dir81 + "\\I.EXE", std::nullopt},
        {{}, "INSTALL.EXE", std::nullopt},
        {{}, "A:INSTALL.EXE", std::nullopt},  // relative to A's current directory, which we cannot see
        {{}, "\\GAMES\\INSTALL.EXE", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.set_environment(c.strings, c.path);
        Context local{sim, data, layout, buffers, unpacker};
        enter_file_stage();
        // Clears what the previous case left, so the zeros checked behind the result do not depend
        // on the order of the cases.
        for (Ref i = 0; i <= 80; ++i) data.set_byte(layout.source_dir + i, 0);
        const auto code = exit_code_of([&] { find_source_dir(local); });
        if (c.dir) {
            EXPECT_EQ(code, std::nullopt) << c.path;
            EXPECT_EQ(text_at(layout.source_dir), *c.dir) << c.path;
            for (Ref i = c.dir->size(); i <= 80; ++i)
                EXPECT_EQ(data.byte(layout.source_dir + i), 0) << c.path;
            EXPECT_EQ(sim.console(), "");
        } else {
            EXPECT_EQ(code, 2) << c.path;
            EXPECT_EQ(sim.console(), REFUSED) << c.path;
        }
    }
}

TEST_F(SourceDirTest, BlockEndingBeforeAnyPathIsRefused) {
    // DOS ends each string with a zero and the list with another, then puts a count word and the
    // program path. Each block stops before the path, and the search must not run past its end.
    const std::vector<std::vector<std::uint8_t>> blocks = {
        {},
        {'A', '=', '1', 0, 0},     // no count word
        {'A', '=', '1', 0, 0, 1},  // half a count word
        {'A', '=', '1'},           // not even the end of the strings
    };
    for (const auto& block : blocks) {
        dos::SimMachine sim;
        sim.set_environment_block(block);
        Context local{sim, data, layout, buffers, unpacker};
        enter_file_stage();
        EXPECT_EQ(exit_code_of([&] { find_source_dir(local); }), 2) << block.size();
        EXPECT_EQ(sim.console(), REFUSED);
    }
}

TEST_F(SourceDirTest, NormaliseTextTidiesInPlace) {
    constexpr Ref TEXT = 0x9000;
    struct Case {
        std::string in, out;
    };
    // Control bytes count as blanks, runs shrink to one blank, and both ends are trimmed. Only a
    // to z are raised: { comes right after z and must stay. The literal with \x01 is split because
    // a following b would be read as part of the hex number.
    const Case cases[] = {
        {"  hello   world  ", "HELLO WORLD"},
        {"   ", ""},
        {"", ""},
        {"a:\\sub  dir", "A:\\SUB DIR"},
        {"\t\tab\t", "AB"},
        {"a\x01"
         "b",
         "A B"},
        {"\x80\xE1z{", "\x80\xE1Z{"},
        {"ABC", "ABC"},
    };
    for (const Case& c : cases) {
        put_text(TEXT, c.in);
        data.set_byte(TEXT + c.in.size() + 1, 'Q');  // beyond the old end: not to be touched
        normalise_text(ctx, TEXT);
        EXPECT_EQ(text_at(TEXT), c.out) << c.in;
        // The freed tail is filled with zeros up to the old end: 17 characters become 11, so
        // offsets 11 to 17 must be 0.
        for (Ref i = c.out.size(); i <= c.in.size(); ++i) EXPECT_EQ(data.byte(TEXT + i), 0) << c.in;
        EXPECT_EQ(data.byte(TEXT + c.in.size() + 1), 'Q') << c.in;
    }
}

}  // namespace
}  // namespace install
