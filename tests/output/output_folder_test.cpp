// A folder put in place in one step: what the new one holds replaces only
// what it may, everything else the old one held is carried over, and no
// temporary stays.
#include "tools/output/output_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kt_output::OutputFolder;
using kt_test::everything_in;
using kt_test::read_file;
using kt_test::write_file;

ino_t inode(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(OutputFolder, ReplacesWhatTheNewOneHoldsAndKeepsTheRest) {
    const kt_test::ScratchFolder scratch("output-folder");
    const fs::path out = scratch.path() / "out";
    write_file(out / "GAME.EXE", "old game");
    write_file(out / "KEEP.TXT", "mine");
    write_file(out / "SUB" / "DEEP" / "NOTES.TXT", "notes");
    fs::create_directories(out / "disk1");
    fs::create_symlink("KEEP.TXT", out / "LINK");
    ::chmod(out.c_str(), 0750);
    const ino_t keep = inode(out / "KEEP.TXT");

    OutputFolder folder(out);
    ASSERT_EQ(folder.create(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(folder.temporary().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u) << "the old folder's permissions";
    write_file(folder.temporary() / "GAME.EXE", "new game");
    write_file(folder.temporary() / "disk1" / "KORVAL.0", "disk");
    EXPECT_EQ(read_file(out / "GAME.EXE"), "old game");
    EXPECT_EQ(folder.commit(), 0);
    EXPECT_EQ(everything_in(out), (std::map<std::string, std::string>{{"GAME.EXE", "new game"},
                                                                  {"KEEP.TXT", "mine"},
                                                                  {"LINK", "mine"},
                                                                  {"SUB", "/"},
                                                                  {"SUB/DEEP", "/"},
                                                                  {"SUB/DEEP/NOTES.TXT", "notes"},
                                                                  {"disk1", "/"},
                                                                  {"disk1/KORVAL.0", "disk"}}));
    EXPECT_EQ(inode(out / "KEEP.TXT"), keep) << "carried over, not copied";
    EXPECT_TRUE(fs::is_symlink(out / "LINK"));
    EXPECT_EQ(everything_in(scratch.path()).size(), everything_in(out).size() + 1) << "something left beside out";
}

TEST(OutputFolder, NeverReplacesAFolderThatHoldsAnythingNorAProtectedName) {
    const kt_test::ScratchFolder scratch("output-folder");
    const fs::path out = scratch.path() / "out";
    write_file(out / "disk2" / "OLD.TXT", "old");
    write_file(out / "disk1.img", "somebody's disk");
    const auto before = everything_in(scratch.path());
    struct Case {
        const char* name;
        bool protect;
        int error;
    };
    for (const Case& c : {Case{"disk2", false, ENOTEMPTY}, Case{"disk1.img", true, EEXIST}}) {
        {
            OutputFolder folder(out);
            if (c.protect) folder.protect(c.name);
            ASSERT_EQ(folder.create(), 0);
            write_file(folder.temporary() / c.name / "NEW.TXT", "new");
            EXPECT_EQ(folder.commit(), c.error) << c.name;
            EXPECT_EQ(folder.conflict(), c.name);
        }
        EXPECT_EQ(everything_in(scratch.path()), before) << c.name;
    }
}

TEST(OutputFolder, TakesAFreeNameAndFollowsALinkToAFolder) {
    const kt_test::ScratchFolder scratch("output-folder");
    {
        OutputFolder folder(scratch.path() / "new");
        ASSERT_EQ(folder.create(), 0);
        write_file(folder.temporary() / "A.TXT", "a");
        EXPECT_EQ(folder.commit(), 0);
    }
    EXPECT_EQ(read_file(scratch.path() / "new" / "A.TXT"), "a");

    fs::create_directories(scratch.path() / "real");
    write_file(scratch.path() / "real" / "B.TXT", "b");
    fs::create_directory_symlink("real", scratch.path() / "link");
    {
        OutputFolder folder(scratch.path() / "link");
        ASSERT_EQ(folder.create(), 0);
        write_file(folder.temporary() / "A.TXT", "a");
        EXPECT_EQ(folder.commit(), 0);
    }
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link"));
    EXPECT_EQ(read_file(scratch.path() / "real" / "A.TXT"), "a");
    EXPECT_EQ(read_file(scratch.path() / "real" / "B.TXT"), "b");

    write_file(scratch.path() / "file", "a file");
    OutputFolder onto_file(scratch.path() / "file");
    ASSERT_EQ(onto_file.create(), 0);
    EXPECT_EQ(onto_file.commit(), ENOTDIR);
    EXPECT_EQ(read_file(scratch.path() / "file"), "a file");
}

}  // namespace
