// Another program writes an image file while the volume has it mounted
// (mtools takes no lock): the next change notices and never writes from a
// stale FAT, the other program's files survive, and an open file it
// changed is refused rather than spoiled; fsck.fat and mcopy judge. An
// image the kit only reads is never opened for writing nor locked.
#include <gtest/gtest.h>

#include "dos/host/drives/images/image_file.h"
#include "dos/host/fat/volume.h"
#include "tests/dos/fat/fat_support.h"
#include "tests/support/file_lock.h"

namespace fat_test {
namespace {

using dos::fat::Dir;
using dos::fat::Volume;

class OutsideWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = lacking({"mformat", "mcopy", "mdel", "fsck.fat"}); !why.empty())
            GTEST_SKIP() << why;
        format();
    }

    void format() const {
        fs::remove(image());
        ASSERT_EQ(run_tool(tool_path("mformat"), {"-C", "-i", image().string(), "-f", "1440", "::"}).status,
                  0);
    }

    fs::path image() const { return tmp_.path() / "c.img"; }

    std::unique_ptr<Volume> mount() const {
        std::string error;
        std::unique_ptr<dos::fat::BlockDevice> device = dos::images::open_image_device(image(), error, false);
        EXPECT_TRUE(device) << error;
        Volume::Mounted m = Volume::mount(std::move(device));
        EXPECT_TRUE(m.volume) << m.error;
        return std::move(m.volume);
    }

    // What another program does to the image: mcopy a file in.
    void mcopy_in(const std::string& name, const Bytes& bytes, bool over = false) const {
        write_file(tmp_.path() / "in.bin", bytes);
        std::vector<std::string> args = {"-i", image().string(), (tmp_.path() / "in.bin").string(),
                                         "::" + name};
        if (over) args.insert(args.begin(), "-o");
        const Tool t = run_tool(tool_path("mcopy"), args);
        ASSERT_EQ(t.status, 0) << t.out;
    }

    Bytes mcopy_out(const std::string& name) const {
        const Tool t = run_tool(tool_path("mcopy"), {"-n", "-i", image().string(), "::" + name,
                                                     (tmp_.path() / "out.bin").string()});
        EXPECT_EQ(t.status, 0) << t.out;
        return read_bytes(tmp_.path() / "out.bin");
    }

    void expect_clean() const {
        const Tool fsck = run_tool(tool_path("fsck.fat"), {"-n", image().string()});
        EXPECT_EQ(fsck.status, 0) << fsck.out;
    }

    kt_test::ScratchFolder tmp_;
};

// As the installer does it: KORVAL.DAT written and kept open across a wait
// for the second disk, during which another program adds a 300 KB file.
TEST_F(OutsideWrites, AFileAddedWhileTheProgramWaitsSurvivesAndTheOpenFileGoesOn) {
    const Bytes first = pattern(100000, 1), second = pattern(200000, 2), other = pattern(300000, 3);
    for (const bool by_wait : {true, false}) {
        SCOPED_TRACE(by_wait ? "after a wait for a key" : "by the image's stamp");
        format();
        std::unique_ptr<Volume> v = mount();
        ASSERT_TRUE(v);
        const auto made = v->create(Dir{}, "KORVAL.DAT", 0);
        ASSERT_TRUE(made.ok());
        const std::shared_ptr<dos::fat::File> f = v->open(made.value);
        ASSERT_EQ(v->write(*f, 0, first).value, first.size());

        mcopy_in("OTHER.BIN", other);
        if (by_wait) {
            v->expect_outside_changes();
        } else {
            // However quickly it came, its write shows in the file's time.
            fs::last_write_time(image(), fs::last_write_time(image()) + std::chrono::seconds(2));
        }
        ASSERT_EQ(v->write(*f, static_cast<std::uint32_t>(first.size()), second).value, second.size());
        v.reset();

        expect_clean();
        EXPECT_TRUE(mcopy_out("OTHER.BIN") == other);
        Bytes both = first;
        both.insert(both.end(), second.begin(), second.end());
        EXPECT_TRUE(mcopy_out("KORVAL.DAT") == both);
    }
}

// The other program replaced the file the volume holds open: writing on
// from the old chain would spoil its file, so the write is refused.
TEST_F(OutsideWrites, AnOpenFileAnotherProgramChangedIsRefused) {
    std::unique_ptr<Volume> v = mount();
    ASSERT_TRUE(v);
    const auto made = v->create(Dir{}, "KORVAL.DAT", 0);
    ASSERT_TRUE(made.ok());
    const std::shared_ptr<dos::fat::File> f = v->open(made.value);
    ASSERT_TRUE(v->write(*f, 0, pattern(50000, 1)).ok());

    const Bytes theirs = pattern(70000, 4);
    ASSERT_EQ(run_tool(tool_path("mdel"), {"-i", image().string(), "::KORVAL.DAT"}).status, 0);
    mcopy_in("KORVAL.DAT", theirs);
    v->expect_outside_changes();
    EXPECT_EQ(v->write(*f, 50000, pattern(1000, 2)).error, dos::ERROR_WRITE_FAULT);
    // Other changes go on, on the FAT as the disk has it now.
    EXPECT_EQ(put(*v, {}, "NEW.TXT", pattern(9000, 5)), 0);
    v.reset();

    expect_clean();
    EXPECT_TRUE(mcopy_out("KORVAL.DAT") == theirs);
    EXPECT_TRUE(mcopy_out("NEW.TXT") == pattern(9000, 5));
}

// A file that changed its size is no longer the disk whose FAT is held.
TEST_F(OutsideWrites, AnImageWhoseSizeChangedIsNotWrittenAgain) {
    std::unique_ptr<Volume> v = mount();
    ASSERT_TRUE(v);
    ASSERT_EQ(put(*v, {}, "A.TXT", pattern(1000, 1)), 0);
    fs::resize_file(image(), fs::file_size(image()) + 512);
    const Bytes after = read_bytes(image());
    EXPECT_EQ(v->create(Dir{}, "B.TXT", 0).error, dos::ERROR_WRITE_FAULT);
    EXPECT_TRUE(read_bytes(image()) == after);
}

using kt_test::locked_by_someone;

// An image the kit only reads is neither held for writing nor locked, so
// other programs (another installer, an emulator) may use it at the same
// time; the first write takes the lock.
TEST_F(OutsideWrites, AnImageIsLockedOnlyOnceItIsWritten) {
    std::unique_ptr<Volume> v = mount();
    ASSERT_TRUE(v);
    EXPECT_EQ(slurp(*v, {}, "NONE.TXT").error, dos::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(v->writable());
    EXPECT_FALSE(locked_by_someone(image()));
    ASSERT_EQ(put(*v, {}, "A.TXT", pattern(1000, 1)), 0);
    EXPECT_TRUE(locked_by_someone(image()));
    v.reset();
    EXPECT_FALSE(locked_by_someone(image()));
}

}  // namespace
}  // namespace fat_test
