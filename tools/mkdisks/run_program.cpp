#include "tools/mkdisks/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/mkdisks/error.h"

extern char** environ;

namespace mkdisks {

namespace {

std::vector<std::string> merged_environment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : changes) replaced = replaced || text.starts_with(name + "=");
        if (!replaced) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::filesystem::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::filesystem::path candidate =
            std::filesystem::path(end > start ? dirs.substr(start, end - start) : ".") / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& working_dir, const EnvironmentChanges& changes) {
    std::filesystem::path resolved = program;
    if (!program.has_parent_path()) resolved = find_program(program.string());
    if (resolved.empty()) throw Error("cannot find the program " + program.string() + " in PATH.");

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> argv_texts{resolved.string()};
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<std::string> env_texts = merged_environment(changes);
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);

    int output_pipe[2];
    int failure_pipe[2];  // closed by a successful exec; else carries the child's errno
    if (::pipe(output_pipe) != 0 || ::pipe2(failure_pipe, O_CLOEXEC) != 0) {
        throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child < 0) throw Error(std::string("cannot start a process: ") + std::strerror(errno));
    if (child == 0) {
        const int null_input = ::open("/dev/null", O_RDONLY);
        if (null_input >= 0) ::dup2(null_input, STDIN_FILENO);
        ::dup2(output_pipe[1], STDOUT_FILENO);
        ::dup2(output_pipe[1], STDERR_FILENO);
        ::close(output_pipe[0]);
        ::close(output_pipe[1]);
        ::close(failure_pipe[0]);
        if (::chdir(working_dir.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
        const int failure = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(failure_pipe[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(output_pipe[1]);
    ::close(failure_pipe[1]);
    ProgramRun run{0, {}};
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output_pipe[0], buffer, sizeof buffer);
        if (got > 0)
            run.output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(output_pipe[0]);
    int failure = 0;
    const ssize_t failure_bytes = ::read(failure_pipe[0], &failure, sizeof failure);
    ::close(failure_pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure_bytes == sizeof failure) {
        throw Error("cannot run " + resolved.string() + " in " + working_dir.string() + ": " +
                    std::strerror(failure) + ".");
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace mkdisks
