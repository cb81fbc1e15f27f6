#pragma once

#include <functional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace taviro::test
{

/** How work run in a child process ended. */
struct ChildOutcome
{
    bool finished = false;  ///< returned within the time bound
    int exitCode = -1;      ///< what the work returned, when finished
    int signal = 0;         ///< the signal that ended the child (a crash), or 0
    bool timedOut = false;  ///< still running at the bound, then killed

    /** One line for a failing expectation. */
    std::string describe() const
    {
        if (timedOut)
            return "still running at the time bound (a hang)";

        if (signal != 0)
            return "ended by signal " + std::to_string (signal) + " (a crash)";

        return "exited with " + std::to_string (exitCode);
    }
};

/** Runs `work` in a forked child and waits for it at most `seconds`: a hang
    or a crash (a stack overflow, say) in the work ends the child, never the
    test. The child reports the work's result as its exit status (0 to 255). */
inline ChildOutcome runInChild (const std::function<int()>& work, double seconds)
{
    ChildOutcome outcome;
    const auto pid = ::fork();

    if (pid < 0)
        return outcome;

    if (pid == 0)
        ::_exit (work());

    timespec start {};
    ::clock_gettime (CLOCK_MONOTONIC, &start);

    for (;;)
    {
        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            outcome.finished = WIFEXITED (status);
            outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
            return outcome;
        }

        timespec now {};
        ::clock_gettime (CLOCK_MONOTONIC, &now);

        if ((double) (now.tv_sec - start.tv_sec) + 1.0e-9 * (double) (now.tv_nsec - start.tv_nsec) > seconds)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
            outcome.timedOut = true;
            return outcome;
        }

        ::usleep (2000);
    }
}

} // namespace taviro::test
