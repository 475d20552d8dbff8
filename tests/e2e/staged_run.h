// Runs a built program whose keys come in steps, as a user types them at
// its prompts: each step waits until standard output shows a text, lets
// the test act (another program touching the program's files, say), then
// types its keys. Standard input ends after the last step.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace kit_test {

struct Step {
    std::string after;          // standard output so far holds this
    std::function<void()> act;  // may be empty
    std::string keys;
};

inline kt_test::ProcessResult run_in_steps(const kt_test::ProcessRun& run, const std::vector<Step>& steps) {
    using namespace kt_test::process_detail;
    kt_test::ProcessResult result;
    const ChildCommand command(run);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (!make_pipes(in_pipe, out_pipe, err_pipe)) {
        result.err = "run_in_steps: pipe failed";
        return result;
    }
    IgnoreSigpipe ignore_sigpipe;
    const pid_t pid = spawn(command, in_pipe[0], out_pipe[1], err_pipe[1]);
    for (int fd : {in_pipe[0], out_pipe[1], err_pipe[1]}) close(fd);
    if (pid < 0) {
        for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
        result.err = "run_in_steps: fork failed";
        return result;
    }
    int to_child = in_pipe[1], from_out = out_pipe[0], from_err = err_pipe[0];
    const Watchdog watchdog(pid, run.give_up_after);
    std::size_t step = 0;
    char chunk[65536];
    while (from_out >= 0 || from_err >= 0) {
        while (to_child >= 0 && step < steps.size() &&
               result.out.find(steps[step].after) != std::string::npos) {
            if (steps[step].act) steps[step].act();
            const std::string& keys = steps[step].keys;
            if (write(to_child, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
            ++step;
        }
        if (to_child >= 0 && step == steps.size()) {
            close(to_child);
            to_child = -1;
        }
        pollfd fds[2] = {{from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
        const int left = watchdog.left(result);
        if (left == 0) break;
        if (poll(fds, 2, left) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? from_out : from_err;
            if (fd < 0 || fds[i].revents == 0) continue;
            const ssize_t r = read(fd, chunk, sizeof chunk);
            if (r > 0) {
                (i == 0 ? result.out : result.err).append(chunk, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fd);
                fd = -1;
            }
        }
    }
    for (int fd : {to_child, from_out, from_err}) {
        if (fd >= 0) close(fd);
    }
    wait_for(pid, result);
    return result;
}

}  // namespace kit_test
