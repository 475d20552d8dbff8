#include "tools/mkdisks/shipped_programs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_folder.h"

namespace mkdisks {
namespace {

namespace fs = std::filesystem;

// An installed tree, PREFIX/bin/mkdisks and PREFIX/share/korval-kit/floppy.
class ShippedProgramLookup : public ::testing::Test {
  protected:
    kt_test::ScratchFolder scratch{"shipped-programs"};
    fs::path prefix;
    const ShippedPrograms built{"build/tools/mkdisks/floppy/install", "build/tools/mkdisks/floppy/diskcheck"};

    void SetUp() override {
        prefix = scratch.path();
        fs::create_directories(prefix / "bin");
        fs::create_directories(floppy());
        std::ofstream(prefix / "bin" / "mkdisks") << "program";
    }

    fs::path floppy() const { return prefix / "share" / "korval-kit" / "floppy"; }
    void put(const char* name) const { std::ofstream(floppy() / name) << "program"; }
    ShippedPrograms find() const {
        return find_shipped_programs(prefix / "bin" / "mkdisks", "../share/korval-kit/floppy", built);
    }
};

TEST_F(ShippedProgramLookup, AnInstalledMkdisksShipsTheInstalledPair) {
    put("INSTALL.EXE");
    put("DISKCHEK.EXE");
    const ShippedPrograms found = find();
    EXPECT_EQ(found.install, floppy() / "INSTALL.EXE");
    EXPECT_EQ(found.checker, floppy() / "DISKCHEK.EXE");
}

TEST_F(ShippedProgramLookup, WithoutTheWholeInstalledPairItShipsTheBuiltOnes) {
    const auto expect_built = [&](const char* why) {
        const ShippedPrograms found = find();
        EXPECT_EQ(found.install, built.install) << why;
        EXPECT_EQ(found.checker, built.checker) << why;
    };
    expect_built("nothing installed");
    put("INSTALL.EXE");
    expect_built("no checker installed");
    fs::create_directories(floppy() / "DISKCHEK.EXE");
    expect_built("a folder is no program");
    EXPECT_EQ(find_shipped_programs({}, "../share/korval-kit/floppy", built).install, built.install)
        << "own path unknown";
}

TEST(RunningExecutable, IsThisTestProgram) {
    const fs::path self = running_executable();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "shipped_programs_tests");
}

}  // namespace
}  // namespace mkdisks
