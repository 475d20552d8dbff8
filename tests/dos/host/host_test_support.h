// Child processes for the HostMachine tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace dos::testing {

using kt_test::read_file;
using kt_test::read_to_end;
using kt_test::ScratchFolder;
using kt_test::write_file;

struct ChildEnd {
    bool exited;  // false: ended by a signal
    int code;     // exit status or signal number
};

// Runs body in a child process, which must end the program itself;
// returning from body counts as status 99.
inline pid_t start_child(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(99);
    }
    return pid;
}

// Waits until ready() holds, for at most a few seconds; whether it held.
inline bool eventually(const std::function<bool()>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        ::usleep(2000);
    }
    return true;
}

// The child's end; a child still running after a few seconds is killed
// (reported as ended by SIGKILL), so a fault cannot hang the suite.
inline ChildEnd wait_child(pid_t pid) {
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

}  // namespace dos::testing
