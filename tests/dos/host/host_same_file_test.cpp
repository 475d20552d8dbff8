// One host file reached by two DOS paths: a create through the second must
// not cut the file while a handle through the first holds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

struct SecondPath {
    const char* name;
    // Lays out a/SOURCE.TXT and what makes `second` name the same file;
    // drive A: is a/, C: is c/ (or a/ again).
    std::function<void(const fs::path&)> lay_out;
    bool c_is_a;
    const char* second;
};

const SecondPath PATHS[] = {
    {"HardLink", [](const fs::path& t) { fs::create_hard_link(t / "a/SOURCE.TXT", t / "c/COPY.TXT"); }, false,
     "C:\\COPY.TXT"},
    {"SymbolicLinkInsideTheDrive",
     [](const fs::path& t) { fs::create_symlink("SOURCE.TXT", t / "a/LINK.TXT"); }, false, "A:\\LINK.TXT"},
    {"TwoLettersOnOneFolder", [](const fs::path&) {}, true, "C:\\source.txt"},
};

void PrintTo(const SecondPath& p, std::ostream* os) { *os << p.name; }

class HostSameFile : public ::testing::TestWithParam<SecondPath> {};

TEST_P(HostSameFile, CreateThroughAnotherPathIsRefusedWhileTheFileIsOpen) {
    ScratchFolder temp;
    testing::write_file(temp / "a/SOURCE.TXT", "source bytes");
    fs::create_directories(temp / "c");
    GetParam().lay_out(temp.path());
    const fs::path c = GetParam().c_is_a ? temp / "a" : temp / "c";
    HostMachine m(DriveMap{{'A', temp / "a"}, {'C', c}}, temp / "a", temp / "prog");

    const Result reader = m.open("A:\\SOURCE.TXT", OPEN_READ_WRITE);
    ASSERT_TRUE(reader.ok());
    const Result create = m.create(GetParam().second, 0);
    EXPECT_EQ(create.carry, true);
    EXPECT_EQ(create.value, ERROR_ACCESS_DENIED);
    EXPECT_EQ(testing::read_file(temp / "a/SOURCE.TXT"), "source bytes");

    // Once it is closed, the create is the user's wish.
    ASSERT_TRUE(m.close(reader.value).ok());
    const Result later = m.create(GetParam().second, 0);
    ASSERT_TRUE(later.ok());
    m.close(later.value);
    EXPECT_EQ(testing::read_file(temp / "a/SOURCE.TXT"), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, HostSameFile, ::testing::ValuesIn(PATHS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dos
