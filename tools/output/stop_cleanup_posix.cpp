#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "tools/exit_status.h"
#include "tools/output/stop_cleanup.h"
#include "tools/output/stop_slots.h"

namespace kt_output {

using namespace stop_slots;

namespace {

// Deeper than any temporary folder of the tools nests.
constexpr int FOLDER_DEPTH = 4;

constexpr int STOPPING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXCPU, SIGXFSZ};

sigset_t stopping_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : STOPPING_SIGNALS) sigaddset(&set, signal);
    return set;
}

// Only calls that are safe in a signal handler: the folder's entries are
// listed by the system call itself, and what it holds is removed folder by
// folder, at most FOLDER_DEPTH deep.
void remove_inside(int dir, int depth) {
#ifdef SYS_getdents64
    // Removing entries while listing them can pass some by: list again
    // while a pass removes any.
    for (int pass = 0; pass < 4; ++pass) {
        ::lseek(dir, 0, SEEK_SET);
        bool removed = false;
        alignas(8) char buffer[4096];
        long n = 0;
        while ((n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                // struct linux_dirent64: inode (8), offset (8), length (2), type (1), name.
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                    if (::unlinkat(dir, name, 0) == 0) {
                        removed = true;
                    } else if (errno == EISDIR && depth < FOLDER_DEPTH) {
                        const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                        if (sub >= 0) {
                            remove_inside(sub, depth + 1);
                            ::close(sub);
                        }
                        if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
                    }
                }
                at += length;
            }
        }
        if (!removed) break;
    }
#else
    (void)dir;
    (void)depth;
#endif
}

void remove_folder(const char* path) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        remove_inside(dir, 1);
        ::close(dir);
    }
    ::rmdir(path);
}

void on_stop(int signal) {
    for (int i = 0; i < STOP_CLEANUP_SLOTS; ++i) {
        Slot& slot = slots()[i];
        const int state = slot.state.load();
        if (state == A_FILE) ::unlink(slot.path);
        if (state == A_FOLDER) remove_folder(slot.path);
    }
    // The run is done: its status says so, whatever stopped it after.
    if (result_placed().load()) ::_exit(tools::EXIT_DONE);
    // Ends of the same signal, as it would have without the handler.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void stop_slots::set_up_handlers() {
    for (const int signal : STOPPING_SIGNALS) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = on_stop;
        action.sa_mask = stopping_signals();
        ::sigaction(signal, &action, nullptr);
    }
}

StopCleanup::Hold::Hold() {
    static_assert(sizeof(sigset_t) <= sizeof saved_ && alignof(sigset_t) <= alignof(std::uint64_t));
    const sigset_t held = stopping_signals();
    ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

StopCleanup::Hold::~Hold() {
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

}  // namespace kt_output
