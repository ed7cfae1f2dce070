#pragma once

// A second process for the tests of locks shared between processes: it runs a
// step (taking a lock), reports the step's result through a pipe, and then
// holds on until told to end, or ends on its own after a while.

#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevalon::test
{
class OtherProcess
{
public:
    // holdMs < 0: hold on until end(); otherwise end on its own after holdMs.
    explicit OtherProcess (const std::function<bool()>& step, int holdMs = -1)
    {
        if (pipe (toChild) != 0 || pipe (fromChild) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close (fromChild[0]);
            close (toChild[1]);
            const char result = step() ? 'y' : 'n';
            (void) ! write (fromChild[1], &result, 1);
            if (holdMs >= 0)
            {
                usleep ((useconds_t) holdMs * 1000);
            }
            else
            {
                char go = 0;
                (void) ! read (toChild[0], &go, 1);
            }
            _exit (0); // ends without releasing anything on purpose
        }
        // Only the child writes the result: with the parent's copy of the write
        // end closed, a child that dies before writing ends the read below.
        // The parent keeps the read end of the other pipe, so that telling a
        // child that has already ended to end raises no SIGPIPE.
        closeEnd (fromChild[1]);
        char result = 0;
        if (pid > 0 && read (fromChild[0], &result, 1) == 1)
            stepSucceeded = result == 'y';
    }

    ~OtherProcess() { end(); }

    OtherProcess (const OtherProcess&) = delete;
    OtherProcess& operator= (const OtherProcess&) = delete;

    void end()
    {
        if (pid > 0)
        {
            const char go = 'x';
            (void) ! write (toChild[1], &go, 1);
            int status = 0;
            waitpid (pid, &status, 0);
            pid = -1;
        }
        for (int* fd : { &toChild[0], &toChild[1], &fromChild[0], &fromChild[1] })
            closeEnd (*fd);
    }

    bool started() const { return pid > 0; }
    bool stepSucceeded = false;

private:
    static void closeEnd (int& fd)
    {
        if (fd >= 0)
            close (fd);
        fd = -1;
    }

    pid_t pid = -1;
    int toChild[2] { -1, -1 };
    int fromChild[2] { -1, -1 };
};
} // namespace brevalon::test
