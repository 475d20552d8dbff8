#include "tools/mkdisks/set_outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_time.h"

namespace mkdisks {
namespace {

namespace fs = std::filesystem;

// Every name under dir with its bytes ("/" for a folder), hidden ones too;
// a file given as dir is its bytes under "".
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    if (!fs::exists(dir)) return {};
    if (!fs::is_directory(dir)) return {{"", kt_test::read_file(dir)}};
    return kt_test::everything_in(dir);
}

using Scratch = kt_test::ScratchFolder;

// The checker's table would list a stray file, and an image may be
// somebody's disk: either is refused before any work, and nothing changes.
TEST(SetOutputs, RefusesTakenNamesBeforeMakingAnything) {
    struct Case {
        const char* name;
        void (*lay_out)(const fs::path& out);
        bool images;
        const char* message;
    };
    const Case cases[] = {
        {"disk2 holds a file",
         [](const fs::path& out) {
             fs::create_directories(out / "disk2");
             std::ofstream(out / "disk2" / "OLD.TXT") << "left over";
         },
         false, "disk2 exists and is not an empty folder"},
        {"disk1 is a file", [](const fs::path& out) { std::ofstream(out / "disk1") << "a file"; }, false,
         "disk1 exists and is not an empty folder"},
        {"disk1.img exists", [](const fs::path& out) { std::ofstream(out / "disk1.img") << "a disk"; }, true,
         "disk1.img exists; remove it"},
        {"disk2.img is a dangling link",
         [](const fs::path& out) { fs::create_symlink(out / "nowhere", out / "disk2.img"); }, true,
         "disk2.img exists; remove it"},
        {"out is a file",
         [](const fs::path& out) {
             fs::remove(out);
             std::ofstream(out) << "a file";
         },
         false, "out exists and is not a folder"},
    };
    for (const Case& c : cases) {
        const Scratch scratch;
        const fs::path out = scratch.path() / "out";
        fs::create_directories(out);
        c.lay_out(out);
        const auto before = snapshot(out);
        try {
            const SetOutputs outputs(out, c.images, DEFAULT_FILE_TIME);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(snapshot(out), before) << c.name;
    }
}

// A set replaces OUT whole: run from inside it, mkdisks would leave the
// shell in the old folder.
TEST(SetOutputs, RefusesTheWorkingFolderAndWhatHoldsIt) {
    const Scratch scratch;
    fs::create_directories(scratch.path() / "out" / "sub");
    const fs::path was = fs::current_path();
    for (const fs::path& here : {scratch.path() / "out", scratch.path() / "out" / "sub"}) {
        fs::current_path(here);
        EXPECT_THROW(SetOutputs(scratch.path() / "out", false, DEFAULT_FILE_TIME), Error) << here;
        EXPECT_THROW(SetOutputs(".", false, DEFAULT_FILE_TIME), Error) << here;
    }
    fs::current_path(was);
    EXPECT_EQ(snapshot(scratch.path()), (std::map<std::string, std::string>{{"out", "/"}, {"out/sub", "/"}}));
}

// A run that ends before commit() leaves OUT as it found it, even a folder
// it had to make; commit() puts everything in place and only then, all
// carrying the run's time.
TEST(SetOutputs, NothingIsInPlaceBeforeCommitAndNothingLeftWithout) {
    const Scratch scratch;
    const fs::path out = scratch.path() / "new" / "out";
    const std::vector<std::uint8_t> bytes{'d', 'a', 't', 'a'};
    DistributionSet set;
    set.disk1_files = {{"KORVAL.0", bytes}, {"README.TXT", bytes}};
    set.disk2_files = {{"KORVAL.2", bytes}};
    {
        SetOutputs outputs(out, true, 1700000000);
        outputs.write_disks(set);
        outputs.add_image("disk1.img", bytes);
        outputs.add_file("KORVAL.EXE", bytes);
        EXPECT_FALSE(fs::exists(out / "disk1"));
        EXPECT_FALSE(fs::exists(out / "disk1.img"));
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::exists(scratch.path() / "new"));
    EXPECT_TRUE(fs::is_empty(scratch.path() / "new")) << "a temporary is left";

    fs::create_directories(out / "disk1");  // an empty folder is taken over
    std::ofstream(out / "KORVAL.EXE") << "old game";
    std::ofstream(out / "NOTES.TXT") << "kept";
    SetOutputs outputs(out, true, 1700000000);
    outputs.write_disks(set);
    outputs.add_image("disk1.img", bytes);
    outputs.add_file("KORVAL.EXE", bytes);
    outputs.commit();
    const std::map<std::string, std::string> expected{
        {"disk1", "/"},        {"disk1/KORVAL.0", "data"}, {"disk1/README.TXT", "data"},
        {"disk2", "/"},        {"disk2/KORVAL.2", "data"}, {"disk1.img", "data"},
        {"KORVAL.EXE", "data"}};
    std::map<std::string, std::string> with_owners = expected;
    with_owners["NOTES.TXT"] = "kept";
    EXPECT_EQ(snapshot(out), with_owners);
    EXPECT_EQ(snapshot(scratch.path() / "new").size(), with_owners.size() + 1) << "a temporary is left";
    for (const auto& [name, bytes] : expected) {
        struct stat st {};
        ASSERT_EQ(::stat((out / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mtime, 1700000000) << name;
    }
}

}  // namespace
}  // namespace mkdisks
