#pragma once
// Test support: runs another program (an independent reader such as python3-olefile or
// xmllint) and collects what it writes; runs a call in a child process of its own, bounded. The arguments go to the program as they are, with no
// shell between, so a path needs no quoting.
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::testing {

struct ProcessResult {
    int exit_code = -1;  // -1 when the program could not be started or did not exit normally
    std::string output;  // standard output, then standard error where asked for, interleaved
};

// Runs argv[0] (found through PATH when it has no slash) with the rest as its arguments and
// waits for it. With `with_errors`, standard error goes to the output too.
inline ProcessResult run_process(const std::vector<std::string>& argv, bool with_errors = true)
{
    ProcessResult result;
    if (argv.empty()) return result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (with_errors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            result.output.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs fn in a forked child and answers what it returns as its exit code; -1 when the child did
// not exit normally. The child's alarm ends it after `bound_seconds`: a call that regresses into
// blocking for ever (a read of a pipe whose other end no one opens) then fails the test instead
// of hanging it. The bound only guards against a hang; it measures nothing.
template <typename F> int run_in_child(F&& fn, unsigned bound_seconds = 60)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::alarm(bound_seconds);
        ::_exit(fn());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::testing
