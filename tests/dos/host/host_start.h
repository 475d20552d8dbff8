// HostMachine::start as a user meets it: a child process with DOSDRIVES set
// and its working directory chosen, its end and its standard error.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"

namespace dos::testing {

struct Start {
    ChildEnd end;
    std::string err;
};

// HostMachine::start in a child, after set_up there. The program started
// ends at once with status 0 when the map is taken.
inline Start start_after(const std::function<void()>& set_up) {
    int err[2];
    if (::pipe(err) != 0) return {{false, -1}, "no pipe"};
    const pid_t pid = start_child([&] {
        ::dup2(err[1], 2);
        set_up();
        char name[] = "install";
        char* argv[] = {name, nullptr};
        HostMachine::start(1, argv)->terminate(0);
    });
    ::close(err[1]);
    const std::string text = read_to_end(err[0]);
    ::close(err[0]);
    return {wait_child(pid), text};
}

inline Start start_with(const std::string& dosdrives, const std::filesystem::path& folder) {
    return start_after([&] {
        ::setenv("DOSDRIVES", dosdrives.c_str(), 1);
        std::filesystem::current_path(folder);
    });
}

}  // namespace dos::testing
