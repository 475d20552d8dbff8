// mkdisks verify's "would install" is the installer's own answer: each set
// below is installed by the built installer, as a user installs it, and
// verified; the two agree, on KORVAL.LFF's hashes too, and verify's reason
// carries the installer's exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

// One set of disks to install and verify. The test compares the installer with `installs` first
// and verify with the same flag after, so a passing case means that the two agree.
struct Case {
    const char* name;
    // Lays the disks out in dir; returns them as the installer's drive A:
    // takes them (disk 1 first) and as verify is given them.
    std::function<std::pair<std::string, std::vector<std::string>>(const fs::path& dir)> lay_out;
    // True when the installer is expected to exit with status 0; verify must then say WOULD
    // INSTALL, and WOULD NOT INSTALL otherwise.
    bool installs;
    const char* note;  // a part of the set's note, or nullptr for none
};

// The demo set's two disk folders, as disk1 and disk2 in dir.
void copy_disks(const fs::path& dir) {
    // Cases change files in these copies, so the demo set that other tests read stays as it was
    // built.
    for (const char* disk : {"disk1", "disk2"})
        fs::copy(DemoDrives::demo() / disk, dir / disk, fs::copy_options::recursive);
}

TEST(KitVerifyInstalls, VerifySaysWhatTheInstallerDoes) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer, kt_test::built::mkdisks);
    // The folder cases need no mtools, so a missing tool drops only the image cases instead of
    // skipping the test here.
    const bool mtools = kt_test::missing_tools({"mformat", "mcopy", "mattrib"}).empty();
    const Case cases[] = {
        {"as made, given in the other order",
         [](const fs::path& dir) {
             copy_disks(dir);
             // The installer gets disk 1 first, but verify gets disk 2 first and must still reach
             // the same verdict.
             return std::pair{std::string("disk1,disk2"), std::vector<std::string>{"disk2", "disk1"}};
         },
         true, nullptr},
        {"a read-only KORVAL.1",
         [](const fs::path& dir) {
             copy_disks(dir);
             ::chmod((dir / "disk1" / "KORVAL.1").c_str(), 0444);
             return std::pair{std::string("disk1,disk2"), std::vector<std::string>{"disk1", "disk2"}};
         },
         false, nullptr},
        {"padding after the end code",
         [](const fs::path& dir) {
             copy_disks(dir);
             // The old bytes are read in full before write_file replaces the file, so reading and
             // writing one path in a single call works. The 300 zeros come back as the count in
             // the expected note.
             write_file(dir / "disk2" / "KORVAL.2", read_file(dir / "disk2" / "KORVAL.2") + std::string(300, '\0'));
             return std::pair{std::string("disk1,disk2"), std::vector<std::string>{"disk1", "disk2"}};
         },
         true, "the 300 bytes after its end code unread"},
        {"KORVAL.2 cut short",
         [](const fs::path& dir) {
             copy_disks(dir);
             // Halving the last part loses its end code, which the padding case shows to be at the
             // end of the file.
             const std::string part = read_file(dir / "disk2" / "KORVAL.2");
             write_file(dir / "disk2" / "KORVAL.2", part.substr(0, part.size() / 2));
             return std::pair{std::string("disk1,disk2"), std::vector<std::string>{"disk1", "disk2"}};
         },
         false, nullptr},
    };
    const Case image_cases[] = {
        {"a read-only KORVAL.1 on an image",
         [](const fs::path& dir) {
             fs::copy_file(DemoDrives::demo() / "disk1.img", dir / "disk1.img");
             fs::copy_file(DemoDrives::demo() / "disk2.img", dir / "disk2.img");
             // mattrib runs in dir, so the bare image name finds the copy made above. EXPECT is
             // used because ASSERT's bare return does not compile in a lambda that returns a
             // value.
             EXPECT_EQ(outside_tool("mattrib", {"-i", "disk1.img", "+r", "::KORVAL.1"}, dir).status, 0);
             return std::pair{std::string("disk1.img,disk2.img"), std::vector<std::string>{"disk1.img", "disk2.img"}};
         },
         false, nullptr},
        {"one 2.88 MB disk with all five files",
         [](const fs::path& dir) {
             EXPECT_EQ(
                 outside_tool("mformat", {"-f", "2880", "-C", "-i", "one.img", "-v", "KORDISK1", "::"}, dir)
                     .status,
                 0);
             std::vector<std::string> args{"-i", "one.img"};
             for (const auto& entry : fs::directory_iterator(DemoDrives::demo() / "disk1"))
                 args.push_back(entry.path().string());
             args.push_back((DemoDrives::demo() / "disk2" / "KORVAL.2").string());
             args.push_back("::");
             EXPECT_EQ(outside_tool("mcopy", args, dir).status, 0);
             return std::pair{std::string("one.img"), std::vector<std::string>{"one.img"}};
         },
         true, nullptr},
    };
    // Pointers avoid copying the cases, and both arrays outlive this list.
    std::vector<const Case*> all;
    for (const Case& c : cases) all.push_back(&c);
    if (mtools) {
        for (const Case& c : image_cases) all.push_back(&c);
    }
    for (const Case* c : all) {
        // Each case gets a new folder, so no disk or installed file carries over. The installer
        // and verify both start in it, which is why lay_out can return relative names such as
        // disk1.
        const SetFolder dir("kit_verify_installs");
        const auto [drive_a, given] = c->lay_out(dir.path());
        const kt_test::ProcessResult installed = dir.install(drive_a);
        std::vector<std::string> args{"verify", "--json"};
        args.insert(args.end(), given.begin(), given.end());
        const kt_test::ProcessResult verified = dir.run(KT_MKDISKS_PROGRAM, args, "");
        JsonFields j = parse_json(verified.out);

        // A run ended by a signal has no exit code to compare, so the test stops here.
        ASSERT_TRUE(installed.exited) << c->name;
        EXPECT_EQ(installed.status == 0, c->installs) << c->name << ": " << installed.out;
        EXPECT_EQ(j["set.verdict"], c->installs ? "WOULD INSTALL" : "WOULD NOT INSTALL") << c->name;
        if (c->installs) {
            EXPECT_EQ(j["set.unpacked_sha1"], python_hashes(dir.path() / "C" / "KORVAL" / "KORVAL.LFF").substr(9))
                << c->name;
        } else {
            // The code is taken from the run just made, so verify must name the installer's actual
            // exit code and not merely report a failure.
            EXPECT_NE(j["set.reason"].find("the installer ends with exit code " + std::to_string(installed.status)),
                      std::string::npos)
                << c->name << ": " << j["set.reason"];
        }
        if (c->note != nullptr) {
            EXPECT_NE(j["set.notes.0"].find(c->note), std::string::npos) << c->name << ": " << j["set.notes.0"];
        } else {
            // Without an expected note the set must have none at all, so an unexpected remark
            // fails the case too.
            EXPECT_EQ(j["set.notes.#"], "0") << c->name << ": " << j["set.notes.0"];
        }
    }
    // Skipping only after the loop lets the folder cases run first; a failure among them still
    // counts as a failure.
    if (!mtools) GTEST_SKIP() << kt_test::missing_tools({"mformat", "mcopy", "mattrib"}) << ": the image cases";
}

}  // namespace
}  // namespace kit_test
