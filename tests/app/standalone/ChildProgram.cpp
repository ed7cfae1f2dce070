/*
 * Starts a program with fork and execve and follows it by polling waitpid. The environment and
 * argument arrays are built before the fork, because the child should not allocate between fork
 * and exec. hasExited is the one place that collects the exit status; waitForExit, stop and the
 * destructor all rely on the value it stores.
 */
#include "ChildProgram.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace brevalon::test
{
ChildProgram::ChildProgram (const Options& options)
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const auto eq = entry.find ('=');
        if (eq != std::string::npos)
            env[entry.substr (0, eq)] = entry.substr (eq + 1);
    }
    for (const auto& [name, value] : options.environment)
    {
        if (value)
            env[name] = *value;
        else
            env.erase (name);
    }

    std::vector<std::string> envText;
    for (const auto& [name, value] : env)
        envText.push_back (name + "=" + value);

    // These arrays point into options.arguments and envText, so neither may change from here until
    // execve.
    std::vector<char*> argv, envp;
    for (const auto& a : options.arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    for (const auto& e : envText)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);

    const std::string output = options.outputFile.empty() ? "/dev/null" : options.outputFile;

    // Everything the child does before it runs the program is safe between fork
    // and exec. It dies with the test, so that a test killed on a timeout leaves
    // no server or program behind.
    pid = fork();
    if (pid == 0)
    {
        // The setting survives execve. Linux ties it to the thread that forked, so that thread has
        // to outlive the program.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        const int in = open ("/dev/null", O_RDONLY);
        const int out = open (output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit (127);
        dup2 (in, 0);
        dup2 (out, 1);
        dup2 (out, 2);
        int kept[8] = {};
        int keptCount = 0;
        // Pairs are applied in order, so a target number must not be the source of a later pair.
        // At most eight are kept.
        for (const auto& [from, to] : options.passFds)
            if (keptCount < 8 && dup2 (from, to) == to)
                kept[keptCount++] = to;
        // Nothing else of the test's is handed on (its X connections, pipes, locks).
        for (int fd = 3; fd < 4096; ++fd)
        {
            bool keep = false;
            for (int i = 0; i < keptCount; ++i)
                keep = keep || kept[i] == fd;
            if (! keep)
                close (fd);
        }
        // execve does not search PATH, so the first argument has to be a path. It returns only on
        // failure, which the parent then sees as exit code 127.
        execve (argv[0], argv.data(), envp.data());
        _exit (127);
    }
}

ChildProgram::~ChildProgram()
{
    if (started() && ! hasExited())
    {
        kill (pid, SIGKILL);
        waitForExit (10000);
    }
}

std::optional<int> ChildProgram::waitForExit (int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! hasExited())
    {
        // Checked after hasExited, so a timeout of 0 still polls once.
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return status;
}

bool ChildProgram::hasExited()
{
    // A failed fork counts as ended, and waitForExit then returns an empty status at once.
    if (! started())
        return true;
    // Once the status is collected the system may reuse the process id, so it is not waited for
    // again.
    if (! status)
    {
        int s = 0;
        if (waitpid (pid, &s, WNOHANG) == pid)
            status = s;
    }
    return status.has_value();
}

void ChildProgram::stop (int timeoutMs)
{
    // Also keeps kill from running with pid -1, which would signal every process the user may
    // signal.
    if (hasExited())
        return;
    kill (pid, SIGTERM);
    if (! waitForExit (timeoutMs))
    {
        kill (pid, SIGKILL);
        waitForExit (10000);
    }
}

std::string describeWaitStatus (int status)
{
    // On Linux a raw status of 768 is 3 * 256 and reads "exited with 3".
    if (WIFEXITED (status))
        return "exited with " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "killed by signal " + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";
    return "wait status " + std::to_string (status);
}
} // namespace brevalon::test
