// The installer run from a read-only mount, as from a write-protected
// floppy: it opens its sources read-write, which such a disk allows, and
// installs. Needs root for the bind mount; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"

namespace kit_test {
namespace {

// A read-only view of a folder, taken away again on every way out.
class ReadOnlyMount {
  public:
    ReadOnlyMount(const fs::path& folder, const fs::path& view) : view_(view) {
        fs::create_directories(view);
        if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        read_only_ = ::mount(nullptr, view.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount() {
        if (mounted_) ::umount2(view_.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    [[nodiscard]] bool ready() const { return mounted_ && read_only_; }

  private:
    fs::path view_;
    bool mounted_ = false;
    bool read_only_ = false;
};

TEST(InstallFromAReadOnlyMount, InstallsAsFromAWriteProtectedFloppy) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::installer);
    if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    const DemoDrives drives(true);
    const fs::path view = drives.root() / "A-ro";
    const ReadOnlyMount mount(drives.a(), view);
    if (!mount.ready()) GTEST_SKIP() << "no bind mount here";

    kt_test::ProcessRun run;
    // The disk's INSTALL.EXE is for DOS: the built installer, started there.
    run.program = KT_INSTALL_PROGRAM;
    run.env["DOSDRIVES"] = "A=" + view.string() + ";C=" + drives.c().string();
    run.working_dir = view;
    run.input = "c\n\n";
    const kt_test::ProcessResult result = kt_test::run_process(run);

    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(read_file(drives.c() / "KORVAL" / "KORVAL.LFF") ==
                read_file(DemoDrives::demo() / "KORVAL.LFF"));
}

}  // namespace
}  // namespace kit_test
