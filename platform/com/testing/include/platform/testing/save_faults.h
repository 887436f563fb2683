#pragma once
// Test support: a save killed or failing at a chosen file operation, through the storage layer's
// fault hook. A loop over the steps shows what every possible interruption of a save leaves:
//
//     for (int step = 0; platform::testing::killed_at_step(step, [&] { save(); }); ++step)
//         check_the_file();
//
// Needs platform::storage linked.
#include <platform/storage/safe_save.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::testing {

namespace save_faults_detail {
inline int countdown = -1;
inline int failure = 0;  // 0: kill the process at the step
inline bool failing = false;
inline int hook(storage::FileOp)
{
    if (failing) return failure;
    if (countdown < 0 || countdown-- > 0) return 0;
    if (failure == 0) ::raise(SIGKILL);
    // A full disk stays full: the step and every later one fail.
    failing = true;
    return failure;
}
}  // namespace save_faults_detail

// Runs `save` in a child process that is killed at its step-th save operation (counting from
// 0). True when the child was killed there; false when it got through with fewer steps (the
// loop is over). The parent is never touched.
inline bool killed_at_step(int step, const std::function<void()>& save)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        save_faults_detail::countdown = step;
        save_faults_detail::failure = 0;
        storage::set_fault_hook(&save_faults_detail::hook);
        save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// While alive, the step-th save operation (counting from 0) and every later one fail with err
// (an errno), as on a disk that has become full.
class FailAtStep {
public:
    FailAtStep(int step, int err)
    {
        save_faults_detail::countdown = step;
        save_faults_detail::failure = err;
        save_faults_detail::failing = false;
        storage::set_fault_hook(&save_faults_detail::hook);
    }
    ~FailAtStep()
    {
        storage::set_fault_hook(nullptr);
        save_faults_detail::failing = false;
    }
    FailAtStep(const FailAtStep&) = delete;
    FailAtStep& operator=(const FailAtStep&) = delete;
    // True when the failing step was reached.
    bool reached() const { return save_faults_detail::failing; }
};

}  // namespace platform::testing
