// korpack pack and unpack with standard error on a terminal and redirected.
#ifdef KT_KORPACK_BIN

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/progress/pseudo_terminal.h"
#include "tests/tools/sample_data.h"

namespace {

namespace fs = std::filesystem;
using progress_test::blank;
using progress_test::PseudoTerminal;
using progress_test::screen_line;

struct Outcome {
    int status = -1;
    std::string err;  // what reached standard error
};

// korpack with standard error on `tty`, or on a pipe when it is null.
// Reads while it runs, so a full terminal never holds it up.
Outcome korpack(const std::vector<std::string>& args, PseudoTerminal* tty) {
    int err_pipe[2] = {-1, -1};
    if (tty == nullptr && ::pipe(err_pipe) != 0) return {};
    std::vector<std::string> texts{KT_KORPACK_BIN};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(tty != nullptr ? tty->program_side() : err_pipe[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome run;
    if (err_pipe[1] >= 0) ::close(err_pipe[1]);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int wait_status = 0;
    for (;;) {
        if (tty != nullptr) {
            run.err += tty->drain();
        } else {
            char chunk[4096];
            const ssize_t n = ::read(err_pipe[0], chunk, sizeof chunk);
            if (n > 0) run.err.append(chunk, static_cast<std::size_t>(n));
        }
        if (::waitpid(pid, &wait_status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wait_status, 0);
            break;
        }
    }
    if (tty != nullptr) run.err += tty->drain();
    if (err_pipe[0] >= 0) ::close(err_pipe[0]);
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    return run;
}

class KorpackTerminal : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("korpack-terminal-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // Large enough for the indicator to be on, whether or not it gets
        // drawn before the work is done.
        const sample_data::Bytes data = sample_data::text(3 << 20);
        std::ofstream(dir / "game.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::string bytes_of(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(KorpackTerminal, OnATerminalTheLineIsGoneWhenTheWorkIsDone) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    const Outcome pack = korpack({"pack", path("game.bin"), path("KORVAL.DAT")}, &tty);
    EXPECT_EQ(pack.status, 0) << pack.err;
    EXPECT_TRUE(blank(screen_line(pack.err))) << screen_line(pack.err);
    EXPECT_EQ(pack.err.find('\n'), std::string::npos) << pack.err;

    const Outcome unpack = korpack({"unpack", path("KORVAL.DAT"), path("back.bin")}, &tty);
    EXPECT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_TRUE(blank(screen_line(unpack.err))) << screen_line(unpack.err);
    EXPECT_TRUE(bytes_of("back.bin") == bytes_of("game.bin"));
}

TEST_F(KorpackTerminal, RedirectedStandardErrorGetsNothing) {
    const Outcome pack = korpack({"pack", path("game.bin"), path("KORVAL.DAT")}, nullptr);
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.err, "");
    const Outcome unpack = korpack({"unpack", path("KORVAL.DAT"), path("back.bin")}, nullptr);
    EXPECT_EQ(unpack.status, 0);
    EXPECT_EQ(unpack.err, "");
    EXPECT_TRUE(bytes_of("back.bin") == bytes_of("game.bin"));
}

}  // namespace

#endif
