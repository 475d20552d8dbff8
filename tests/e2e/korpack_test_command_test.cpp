// korpack test: a KORVAL.DAT unpacked into nothing, as an install would
// unpack it; OK with its size, or where its stream breaks.
#include <gtest/gtest.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

// Packs the demo game with korpack, then runs its test command on the good file and on four
// damaged ones, comparing status and messages word for word. This helper starts the program inside
// the scratch folder, so file names stay bare and appear that way in the messages. The closing
// folder listing shows that testing leaves no file behind.
kt_test::ProcessResult korpack(const kt_test::ScratchFolder& dir, const std::vector<std::string>& args) {
    kt_test::ProcessRun run;
    run.program = KT_KORPACK_PROGRAM;
    run.args = args;
    run.working_dir = dir.path();
    return kt_test::run_process(run);
}

TEST(KorpackTest, SaysOkWithTheSizeOrWhereTheStreamBreaksAndWritesNothing) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::korpack, kt_test::built::demo_set);
    const kt_test::ScratchFolder dir("korpack_test");
    const std::string game = read_file(DemoDrives::demo() / "KORVAL.LFF");
    write_file(dir.path() / "game.lff", game);
    // An assertion, because the good file and two of the damaged ones come from this output.
    ASSERT_EQ(korpack(dir, {"pack", "game.lff", "KORVAL.DAT"}).status, 0);
    const std::string dat = read_file(dir.path() / "KORVAL.DAT");

    const kt_test::ProcessResult ok = korpack(dir, {"test", "KORVAL.DAT"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "KORVAL.DAT: OK, unpacks to " + std::to_string(game.size()) + " bytes\n");
    EXPECT_EQ(ok.err, "");

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // A cut stream breaks at its new length. "xyz" after a whole stream leaves the end code at
    // size - 1 with 3 bytes unread. FAR.DAT needs the explicit length 12, since its zero bytes
    // would otherwise end the string at once; its byte 8, 0xFF, is read as the stream offset 255,
    // past the 12 bytes there are.
    const Case cases[] = {
        {"CUT.DAT", dat.substr(0, dat.size() / 2),
         "at offset " + std::to_string(dat.size() / 2) + ": the packed stream ends before its end code"},
        {"LONG.DAT", dat + "xyz",
         "at offset " + std::to_string(dat.size() - 1) + ": an end code there leaves the 3 bytes after it unread"},
        {"TINY.DAT", "ab", "at offset 2: the file is too short for its header fields"},
        {"FAR.DAT", std::string("\0\0\0\0\0\0\0\0\xFF\0\0\0", 12),
         "at offset 12: the packed stream's offset, 255, lies at or beyond the end of the file"},
    };
    for (const Case& c : cases) {
        write_file(dir.path() / c.name, c.bytes);
        const kt_test::ProcessResult bad = korpack(dir, {"test", c.name});
        EXPECT_EQ(bad.status, 1) << c.name;
        EXPECT_EQ(bad.out, "") << c.name;
        EXPECT_EQ(bad.err, std::string("korpack: bad packed data in ") + c.name + " " + c.message + "\n");
    }
    // A file that cannot be opened counts as a failed test, status 1, while leaving the name out
    // is a usage error, status 2.
    EXPECT_EQ(korpack(dir, {"test", "MISSING.DAT"}).status, 1);
    EXPECT_EQ(korpack(dir, {"test"}).status, 2);
    // Nothing beside what the test put there.
    EXPECT_EQ(file_names(dir.path()), (std::vector<std::string>{"CUT.DAT", "FAR.DAT", "KORVAL.DAT", "LONG.DAT",
                                                                "TINY.DAT", "game.lff"}));
}

}  // namespace
}  // namespace kit_test
