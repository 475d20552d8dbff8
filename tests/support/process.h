// Runs a built program as a child process: given arguments, environment
// variables on top of the test's own (or alone), a working directory, the
// bytes of its standard input, a file size limit and the signals it starts
// with ignored; the test may act while it runs and then signal it. Gives
// back how it ended and every byte it wrote to standard output and standard
// error, through pipes or on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.h"

extern char** environ;

namespace kt_test {

struct ProcessRun {
    std::string program;
    std::vector<std::string> args;           // after argv[0], which is `program`
    std::map<std::string, std::string> env;  // set or replaced
    std::vector<std::string> unset_env;      // removed from the inherited environment
    bool inherit_env = true;                 // false: `env` is the whole environment
    std::filesystem::path working_dir;       // empty: the test's own
    std::string input;                       // standard input, then end of file
    std::vector<int> closed_fds;             // of 0, 1, 2: left closed in the child
    // The largest file the child may write, in bytes, as `ulimit -f` sets
    // it; 0: no limit. A write past it fails with EFBIG where SIGXFSZ is
    // ignored, else that signal stops the child.
    std::uint64_t file_size_limit = 0;
    // Signals the child starts with ignored, as `trap '' SIGNAL` leaves
    // them; every other starts at its default and unblocked, whatever the
    // test program was started with.
    std::vector<int> ignored_signals;
    // Standard error on a raw pseudo-terminal of 80 columns instead of a
    // pipe; `err` then holds what the terminal was sent.
    bool error_on_terminal = false;
    // Stop reading standard output (closing the pipe) once this many bytes
    // have come, as `| head -c N` does; 0 reads to the end.
    std::size_t read_output_up_to = 0;
    // Run by the test once the child has started, before `input` is written
    // and any output read (it waits in the pipes meanwhile, so the child
    // should write little until then); when it returns, `then_signal` is
    // sent to the child unless it is 0.
    std::function<void()> while_running;
    int then_signal = 0;
    // A watchdog against a child that waits for ever, not a measure.
    std::chrono::seconds give_up_after{120};
};

struct ProcessResult {
    bool exited = false;  // ended by exit(); else by a signal
    int status = -1;      // exit status when exited
    int signal = 0;       // the signal otherwise
    bool killed_by_watchdog = false;
    std::string out;
    std::string err;
};

namespace process_detail {

inline std::vector<std::string> child_environment(const ProcessRun& run) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; run.inherit_env && e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& name : run.unset_env) vars.erase(name);
    for (const auto& [name, value] : run.env) vars[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

inline std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Restores SIGPIPE on every way out: a child that stops reading its input
// must not end the test program.
class IgnoreSigpipe {
  public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~IgnoreSigpipe() { sigaction(SIGPIPE, &saved_, nullptr); }
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

  private:
    struct sigaction saved_ {};
};

// argv of the child: the program, then its arguments.
inline std::vector<std::string> child_arguments(const ProcessRun& run) {
    std::vector<std::string> texts{run.program};
    texts.insert(texts.end(), run.args.begin(), run.args.end());
    return texts;
}

// Waits for the child and records how it ended.
inline void wait_for(pid_t pid, ProcessResult& result) {
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) {
        result.exited = true;
        result.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        result.signal = WTERMSIG(wait_status);
    }
}

// What the child is given, made before the fork: after it only
// async-signal-safe calls may run.
struct ChildCommand {
    explicit ChildCommand(const ProcessRun& run)
        : argv_texts(child_arguments(run)),
          env_texts(child_environment(run)),
          argv(pointers(argv_texts)),
          envp(pointers(env_texts)),
          cwd(run.working_dir.string()),
          file_size_limit(run.file_size_limit),
          ignored_signals(run.ignored_signals) {}
    ChildCommand(const ChildCommand&) = delete;
    ChildCommand& operator=(const ChildCommand&) = delete;

    std::vector<std::string> argv_texts;
    std::vector<std::string> env_texts;
    std::vector<char*> argv;  // into argv_texts
    std::vector<char*> envp;  // into env_texts
    std::string cwd;
    std::uint64_t file_size_limit;
    std::vector<int> ignored_signals;

    // In the child, before exec: its signals, its limit and its working
    // directory. Async-signal-safe; false when the directory cannot be
    // entered.
    bool prepare() const {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = SIG_DFL;
        for (int s = 1; s < NSIG; ++s) sigaction(s, &action, nullptr);
        action.sa_handler = SIG_IGN;
        for (int s : ignored_signals) sigaction(s, &action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (file_size_limit != 0) {
            const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        return cwd.empty() || chdir(cwd.c_str()) == 0;
    }
};

// Kills the child once its time is up: a child that waits for ever must
// not hang the suite.
class Watchdog {
  public:
    Watchdog(pid_t pid, std::chrono::seconds give_up_after)
        : pid_(pid), deadline_(std::chrono::steady_clock::now() + give_up_after) {}

    // Milliseconds left to wait; 0 once the time is up, when the child is
    // killed and `result` says so.
    int left(ProcessResult& result) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() > 0) return static_cast<int>(left.count());
        kill(pid_, SIGKILL);
        result.killed_by_watchdog = true;
        return 0;
    }

  private:
    pid_t pid_;
    std::chrono::steady_clock::time_point deadline_;
};

// The three pipes of a child's standard input, output and error, closed
// on exec; false, with none left open, when one cannot be made.
inline bool make_pipes(int (&in)[2], int (&out)[2], int (&err)[2]) {
    in[0] = in[1] = out[0] = out[1] = err[0] = err[1] = -1;
    if (pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) return true;
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        if (fd >= 0) close(fd);
    }
    return false;
}

// Forks the child with in, out and err as its standard streams and
// closed_fds closed; the pid, or -1 when fork fails. Only async-signal-safe
// calls run in the child before exec.
inline pid_t spawn(const ChildCommand& command, int in, int out, int err,
                   const std::vector<int>& closed_fds = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : closed_fds) close(fd);
    if (!command.prepare()) {
        static const char message[] = "run_process: cannot enter the working directory\n";
        (void)!write(2, message, sizeof message - 1);
        _exit(127);
    }
    execve(command.argv[0], command.argv.data(), command.envp.data());
    static const char message[] = "run_process: cannot execute the program\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
}

}  // namespace process_detail

// Returns a result with status -1 and the reason in `err` when the child
// cannot be started at all; a program that cannot be executed exits 127.
inline ProcessResult run_process(const ProcessRun& run) {
    using namespace process_detail;
    ProcessResult result;

    const ChildCommand command(run);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    auto close_all = [](std::initializer_list<int> fds) {
        for (int fd : fds) {
            if (fd >= 0) close(fd);
        }
    };
    if (!make_pipes(in_pipe, out_pipe, err_pipe)) {
        result.err = "run_process: pipe failed";
        return result;
    }

    PseudoTerminal error_terminal(run.error_on_terminal ? 80 : 0);
    if (run.error_on_terminal) {
        if (!error_terminal.ok()) {
            close_all({in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]});
            result.err = "run_process: no pseudo-terminal";
            return result;
        }
        close_all({err_pipe[0], err_pipe[1]});
        err_pipe[0] = fcntl(error_terminal.test_side(), F_DUPFD_CLOEXEC, 3);
        err_pipe[1] = fcntl(error_terminal.program_side(), F_DUPFD_CLOEXEC, 3);
        error_terminal.close_program_side();
    }

    IgnoreSigpipe ignore_sigpipe;
    const pid_t pid = spawn(command, in_pipe[0], out_pipe[1], err_pipe[1], run.closed_fds);
    close_all({in_pipe[0], out_pipe[1], err_pipe[1]});
    if (pid < 0) {
        close_all({in_pipe[1], out_pipe[0], err_pipe[0]});
        result.err = "run_process: fork failed";
        return result;
    }

    if (run.while_running) run.while_running();
    if (run.then_signal != 0) kill(pid, run.then_signal);

    int to_child = in_pipe[1];
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (run.input.empty()) {
        close(to_child);
        to_child = -1;
    }

    const Watchdog watchdog(pid, run.give_up_after);
    int from_out = out_pipe[0], from_err = err_pipe[0];
    // Each slot polls one pipe end; a closed end is -1, which poll skips.
    struct Slot {
        int* fd;
        std::string* sink;  // null for the child's input
    };
    const Slot slots[3] = {{&from_out, &result.out}, {&from_err, &result.err}, {&to_child, nullptr}};
    char chunk[65536];
    while (from_out >= 0 || from_err >= 0) {
        pollfd fds[3];
        for (int i = 0; i < 3; ++i) {
            fds[i] = {*slots[i].fd, static_cast<short>(slots[i].sink != nullptr ? POLLIN : POLLOUT), 0};
        }
        const int left = watchdog.left(result);
        if (left == 0) break;
        if (poll(fds, 3, left) < 0) {
            if (errno == EINTR) continue;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 3; ++i) {
            int& fd = *slots[i].fd;
            if (fd < 0 || fds[i].revents == 0) continue;
            bool done = false;
            if (slots[i].sink == nullptr) {
                const ssize_t w = write(fd, run.input.data() + written, run.input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // An error other than a full pipe means the child closed its input.
                done = written == run.input.size() || (w < 0 && errno != EAGAIN && errno != EINTR);
            } else {
                const ssize_t r = read(fd, chunk, sizeof chunk);
                if (r > 0) slots[i].sink->append(chunk, static_cast<std::size_t>(r));
                done = r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR);
                if (slots[i].sink == &result.out && run.read_output_up_to > 0 &&
                    result.out.size() >= run.read_output_up_to) {
                    result.out.resize(run.read_output_up_to);
                    done = true;
                }
            }
            if (done) {
                close(fd);
                fd = -1;
            }
        }
    }
    close_all({to_child, from_out, from_err});

    wait_for(pid, result);
    return result;
}

// Runs the program on a pseudo-terminal (standard input, output and error)
// and types run.input once it has put the terminal in raw mode, as a user
// types at a prompt. out holds what the terminal was sent; err stays empty.
// closed_fds, read_output_up_to, while_running and then_signal do not
// apply.
inline ProcessResult run_on_terminal(const ProcessRun& run) {
    using namespace process_detail;
    ProcessResult result;
    const ChildCommand command(run);

    PseudoTerminal terminal(0, PseudoTerminal::Mode::cooked);
    if (!terminal.ok()) {
        result.err = "run_on_terminal: no pseudo-terminal";
        return result;
    }
    const int master = terminal.test_side(), slave = terminal.program_side();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        close(master);
        if (!command.prepare()) _exit(127);
        execve(command.argv[0], command.argv.data(), command.envp.data());
        _exit(127);
    }
    terminal.close_program_side();
    if (pid < 0) {
        result.err = "run_on_terminal: fork failed";
        return result;
    }

    const Watchdog watchdog(pid, run.give_up_after);
    bool typed = run.input.empty();
    char chunk[4096];
    for (;;) {
        const int left = watchdog.left(result);
        if (left == 0) break;
        if (!typed) {
            termios now{};
            if (tcgetattr(master, &now) == 0 && (now.c_lflag & ICANON) == 0) {
                typed = write(master, run.input.data(), run.input.size()) ==
                        static_cast<ssize_t>(run.input.size());
            }
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, typed ? left : 5) < 0 && errno != EINTR) break;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t r = read(master, chunk, sizeof chunk);
        if (r > 0) {
            result.out.append(chunk, static_cast<std::size_t>(r));
        } else if (r == 0 || errno != EINTR) {
            break;  // EIO: the program has ended and closed the terminal
        }
    }

    wait_for(pid, result);
    return result;
}

}  // namespace kt_test
