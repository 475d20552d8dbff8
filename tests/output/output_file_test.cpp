// Outputs written beside their names and renamed into place: what is at
// the name changes only on a commit that succeeds, and no temporary stays.
// Whole windows written on a thread of their own arrive as they were.
#include "tools/output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tools/output/output_folder.h"
#include "tools/output/window_writer.h"

namespace {

namespace fs = std::filesystem;
using kt_output::OutputFile;
using kt_output::OutputFolder;
using kt_output::WindowWriter;

// A scratch folder that counts what it holds, hidden temporaries too.
struct Scratch : kt_test::ScratchFolder {
    Scratch() : ScratchFolder("output-file") {}
    std::size_t count() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path()), {}));
    }
};

using kt_test::read_file;
using kt_test::write_file;

void write(OutputFile& file, const std::string& text) {
    file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(OutputFile, TheNameChangesOnlyOnACommitThatSucceeds) {
    const Scratch dir;
    write_file(dir / "out", "old");
    {
        OutputFile file(dir / "out");
        ASSERT_EQ(file.create(), 0);
        write(file, std::string(200000, 'x'));  // past the buffer: on disk, not yet in place
        EXPECT_EQ(read_file(dir / "out"), "old");
        EXPECT_EQ(dir.count(), 2u);
    }
    EXPECT_EQ(read_file(dir / "out"), "old");
    EXPECT_EQ(dir.count(), 1u);

    OutputFile refused(dir / "out", OutputFile::Existing::REFUSE);
    EXPECT_EQ(refused.create(), EEXIST);
    OutputFile late(dir / "late", OutputFile::Existing::REFUSE);
    ASSERT_EQ(late.create(), 0);
    write(late, "new");
    write_file(dir / "late", "first");  // another's, made meanwhile
    EXPECT_EQ(late.commit(), EEXIST);
    EXPECT_EQ(read_file(dir / "out"), "old");
    EXPECT_EQ(read_file(dir / "late"), "first");
    EXPECT_EQ(dir.count(), 2u);
    fs::remove(dir / "late");

    OutputFile fresh(dir / "fresh", OutputFile::Existing::REFUSE);
    ASSERT_EQ(fresh.create(), 0);
    write(fresh, "new");
    fresh.set_time(315532800);
    EXPECT_EQ(fresh.commit(), 0);
    EXPECT_EQ(read_file(dir / "fresh"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 315532800);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // as any new file, not a private temporary's
    EXPECT_EQ(dir.count(), 2u);
}

// The temporary keeps within the folder's limit on a name: the longest
// name the host takes is an output too, as a name of many-byte characters.
TEST(OutputFile, TheLongestNameTheHostTakesIsWritten) {
    const Scratch dir;
    std::string accented;
    while (accented.size() + 2 <= 255) accented += "\xC3\xA9";
    for (const std::string& name : {std::string(255, 'n'), std::string(254, 'n'), accented}) {
        OutputFile file(dir / name);
        ASSERT_EQ(file.create(), 0) << name.size();
        write(file, "new");
        EXPECT_EQ(file.commit(), 0) << name.size();
        EXPECT_EQ(read_file(dir / name), "new");
        fs::remove(dir / name);
    }
    EXPECT_EQ(dir.count(), 0u);
}

// Large enough that its writeback is started on the way, more than once:
// dropped half-way it leaves nothing, committed it is whole.
TEST(OutputFile, ALargeFileIsWholeOnCommitAndLeavesNothingWhenDropped) {
    const Scratch dir;
    std::string text;
    for (int k = 0; text.size() < 3500000; ++k) text += std::to_string(k) + ' ';
    const auto write_all = [&](OutputFile& file, std::size_t bytes) {
        // Pieces of every size, below the buffer and past it.
        for (std::size_t at = 0, piece = 1; at < bytes; at += piece, piece = piece * 3 % 300007 + 1)
            write(file, text.substr(at, std::min(piece, bytes - at)));
    };
    {
        OutputFile dropped(dir / "out");
        ASSERT_EQ(dropped.create(), 0);
        write_all(dropped, text.size() / 2);
    }
    EXPECT_EQ(dir.count(), 0u);
    OutputFile file(dir / "out");
    ASSERT_EQ(file.create(), 0);
    write_all(file, text.size());
    EXPECT_EQ(file.commit(), 0);
    EXPECT_EQ(read_file(dir / "out"), text);
    EXPECT_EQ(dir.count(), 1u);
}

// Windows handed over to the writer's thread reach the file whole and in
// order, while the caller fills the next: each window it is handed is
// spoiled at once, which a window still being written would show. A
// writer dropped before the commit leaves nothing; /dev/null is written in
// turn, from one window.
TEST(WindowWriter, WritesEveryWindowInOrderWhileTheNextIsFilled) {
    const Scratch dir;
    constexpr std::size_t WINDOW = 4096;
    std::string expected;
    const auto fill_and_hand_over = [&](WindowWriter& writer, std::size_t windows) {
        std::span<std::uint8_t> window = writer.first_window();
        for (std::size_t k = 0; k <= windows; ++k) {
            // The last window is handed over part full.
            const std::size_t size = k == windows ? 100 : WINDOW;
            for (std::size_t i = 0; i < size; ++i)
                window[i] = static_cast<std::uint8_t>('a' + (k + i / 64) % 26);
            expected.append(reinterpret_cast<const char*>(window.data()), size);
            window = writer.hand_over(window.first(size));
            ASSERT_EQ(window.size(), WINDOW);
            std::fill(window.begin(), window.end(), '#');
        }
        writer.finish();
    };
    {
        OutputFile dropped(dir / "out");
        ASSERT_EQ(dropped.create(), 0);
        WindowWriter writer(dropped, WINDOW);
        fill_and_hand_over(writer, 20);
    }
    EXPECT_EQ(dir.count(), 0u);
    expected.clear();
    OutputFile file(dir / "out");
    ASSERT_EQ(file.create(), 0);
    {
        WindowWriter writer(file, WINDOW);
        fill_and_hand_over(writer, 300);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    EXPECT_EQ(file.commit(), 0);
    EXPECT_EQ(read_file(dir / "out"), expected);

    OutputFile null("/dev/null");
    ASSERT_EQ(null.create(), 0);
    WindowWriter to_null(null, WINDOW);
    const std::span<std::uint8_t> first = to_null.first_window();
    EXPECT_EQ(to_null.hand_over(first.first(10)).data(), first.data());
    to_null.finish();
    EXPECT_EQ(null.commit(), 0);
}

// Stopped by a signal that can be caught, a process takes its temporaries
// with it, a folder with the files and folders in it, and ends of that
// signal.
TEST(StopCleanup, AStoppingSignalRemovesTheTemporaries) {
    for (const int signal : {SIGINT, SIGTERM, SIGXFSZ}) {
        const Scratch dir;
        write_file(dir / "out", "old");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Not ignored; a handler this process installed for an
            // earlier test stays, as a second install would not happen.
            struct sigaction was {};
            if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
                std::signal(signal, SIG_DFL);
            OutputFolder folder(dir / "disk");
            OutputFile file(dir / "out");
            if (folder.create() == 0 && file.create() == 0) {
                for (const char* name : {"A.TXT", "B.TXT"}) {
                    OutputFile inside(folder.temporary() / name);
                    if (inside.create() == 0) write(inside, name);
                    inside.commit();
                }
                fs::create_directories(folder.temporary() / "SUB" / "DEEPER");
                write_file(folder.temporary() / "SUB" / "DEEPER" / "D.TXT", "d");
                OutputFile unfinished(folder.temporary() / "C.TXT");
                unfinished.create();
                write(file, std::string(200000, 'x'));
                std::raise(signal);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
        EXPECT_EQ(read_file(dir / "out"), "old") << signal;
        EXPECT_EQ(dir.count(), 1u) << signal;
    }
}

// A stop that comes once the result is in place ends the run with status
// 0, the new output there; one that comes before ends it of the signal,
// the old output there. The commit itself holds the stop off.
TEST(StopCleanup, TheStatusSaysWhetherTheResultIsInPlace) {
    for (const bool after : {false, true}) {
        for (const bool folder : {false, true}) {
            const Scratch dir;
            write_file(dir / "out", "old");
            fs::create_directories(dir / "set");
            write_file(dir / "set" / "A.TXT", "old");
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // As above: a handler of an earlier test stays.
                struct sigaction was {};
                if (::sigaction(SIGINT, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) std::signal(SIGINT, SIG_DFL);
                OutputFile file(dir / "out");
                OutputFolder set(dir / "set");
                if (file.create() != 0 || set.create() != 0) ::_exit(3);
                write(file, "new");
                write_file(set.temporary() / "A.TXT", "new");
                if (after) {
                    // The stop comes while the signals are held for the commit.
                    sigset_t interrupt;
                    sigemptyset(&interrupt);
                    sigaddset(&interrupt, SIGINT);
                    ::pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
                    std::raise(SIGINT);
                    if ((folder ? set.commit() : file.commit()) != 0) ::_exit(4);
                    ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
                    ::_exit(5);  // never: the stop ends it first
                }
                std::raise(SIGINT);
                ::_exit(6);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const std::string what = std::string(after ? "after" : "before") + (folder ? " a folder" : " a file");
            if (after) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": " << status;
                EXPECT_EQ(read_file(dir / (folder ? "set/A.TXT" : "out")), "new") << what;
            } else {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << what << ": " << status;
                EXPECT_EQ(read_file(dir / "out"), "old") << what;
                EXPECT_EQ(read_file(dir / "set" / "A.TXT"), "old") << what;
            }
            EXPECT_EQ(dir.count(), 2u) << what;  // out and set, no temporary beside them
        }
    }
}

}  // namespace
